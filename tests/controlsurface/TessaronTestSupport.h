#pragma once

#include "FakeHost.h"
#include "QuorvelLogger.h"

#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// The plug-in's reports, watched through the logger's observer (only the linked-in library has one).
class ReportLog
{
public:
    static void install() { QuorvelLogger::SetObserver(&ReportLog::record); }
    static void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        reports().clear();
    }
    static QStringList all()
    {
        std::lock_guard<std::mutex> lock(mutex());
        QStringList list;
        for (const std::string& report : reports())
            list << QString::fromStdString(report);
        return list;
    }
    static int count(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        return int(std::count(reports().begin(), reports().end(), text));
    }
    // Waits at most timeoutMs until `text` was reported `times` times.
    static bool waitFor(const std::string& text, int timeoutMs, int times = 1)
    {
        std::unique_lock<std::mutex> lock(mutex());
        return changed().wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return std::count(reports().begin(), reports().end(), text) >= times;
        });
    }

private:
    static void record(const std::string& text, bool)
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            reports().push_back(text);
        }
        changed().notify_all();
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& changed()
    {
        static std::condition_variable c;
        return c;
    }
    static std::vector<std::string>& reports()
    {
        static std::vector<std::string> r;
        return r;
    }
};

// "Function(arg, arg)" for each call of one suite, for readable comparisons.
inline QStringList describe(const std::vector<FakeHost::Call>& calls)
{
    QStringList list;
    for (const FakeHost::Call& call : calls) {
        QStringList args;
        for (const std::string& arg : call.args)
            args << QString::fromStdString(arg);
        list << QString::fromStdString(call.function) + "(" + args.join(", ") + ")";
    }
    return list;
}

inline QStringList describe(const FakeHost& host, const std::string& suite)
{
    return describe(host.Calls(suite));
}

// A float as the fake host records it: its shortest exact decimal form.
inline QString number(float value)
{
    char buffer[64];
    return QString::fromLatin1(buffer, int(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
}

// The calls of one suite whose function name starts with one of `prefixes`.
inline QStringList describe(const FakeHost& host, const std::string& suite, const QStringList& prefixes)
{
    QStringList list;
    for (const QString& call : describe(host, suite)) {
        for (const QString& prefix : prefixes) {
            if (call.startsWith(prefix)) {
                list << call;
                break;
            }
        }
    }
    return list;
}
