/*
 * Collects refused places in m_entries and turns them into one notice. add() merges refusals that
 * share a path and a cause, text() builds one paragraph per entry from the cause, the losses and
 * the repair command, and show() hands the result to a toast. The refusals have to be added before
 * show(), because the toast gets the text as it stands at that moment.
 */
#include "shell/PrivateFolderNotice.h"

#include "shell/UserNotices.h"

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

void PrivateFolderNotice::add(Kept kept, const PrivateFiles::Refusal& refusal)
{
    if (!refusal.isRefused())
        return;
    // One refused folder (a home folder others may write) often refuses more than one place.
    for (Entry& entry : m_entries) {
        // Path and cause must both match, so one path refused for two causes gets two paragraphs.
        if (entry.refusal.path == refusal.path && entry.refusal.cause == refusal.cause) {
            // The Kept values are single bits: SETTINGS (1) and then LOGS (2) on one folder give
            // 3, and text() writes both sentences.
            entry.kept |= kept;
            return;
        }
    }
    m_entries.append({refusal, int(kept)});
}

QString PrivateFolderNotice::text() const
{
    QStringList paragraphs;
    for (const Entry& entry : m_entries) {
        // The path is escaped before the bold tags go on; the other way round the tags would show
        // as text.
        const QString path = QStringLiteral("<b>") + escaped(entry.refusal.path) + QStringLiteral("</b>");
        QStringList sentences;
        // Without a default branch, a compiler's switch warning can point out a new cause that has
        // no sentence yet.
        switch (entry.refusal.cause) {
        case PrivateFiles::Refusal::OTHERS_CAN_WRITE:
            sentences << tr("Other users can change %1.").arg(path);
            break;
        case PrivateFiles::Refusal::OTHER_OWNER:
            sentences << tr("%1 belongs to another user.").arg(path);
            break;
        case PrivateFiles::Refusal::OTHER_OWNERS_LINK:
            sentences << tr("%1 is a link made by another user.").arg(path);
            break;
        case PrivateFiles::Refusal::NOT_A_FOLDER:
            sentences << tr("%1 is not a folder.").arg(path);
            break;
        case PrivateFiles::Refusal::NOT_A_FILE:
            sentences << tr("%1 is not an ordinary file.").arg(path);
            break;
        case PrivateFiles::Refusal::NONE:
        case PrivateFiles::Refusal::NOT_ABSOLUTE:
        case PrivateFiles::Refusal::UNREADABLE:
        case PrivateFiles::Refusal::TOO_MANY_LINKS:
            sentences << tr("%1 cannot be checked.").arg(path);
            break;
        }
        if (entry.kept & SETTINGS)
            sentences << tr("Your settings are not saved there, so changes last only until you close Vellacor "
                            "Fabrane.");
        if (entry.kept & LOGS)
            sentences << tr("No log files are written.");
        if (entry.kept & CRASH_REPORTS)
            sentences << tr("Crash reports are not kept.");
        const QString command = entry.refusal.fixCommand();
        if (!command.isEmpty())
            sentences << tr("To fix this, run in a terminal: %1")
                             .arg(QStringLiteral("<tt>") + escaped(command) + QStringLiteral("</tt>"));
        paragraphs << sentences.join(QLatin1Char(' '));
    }
    return paragraphs.join(QStringLiteral("<br><br>"));
}

void PrivateFolderNotice::show() const
{
    if (!isEmpty())
        UserNotices::toast(text(), UserNotices::FAILURE_TOAST);
}
