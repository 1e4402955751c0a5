<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>App</name>
    <message>
        <source>Your console is ready to control %1</source>
        <translation>Deine Konsole ist bereit, %1 zu steuern</translation>
    </message>
    <message>
        <source>Fabrane cannot connect to %1. If this keeps happening, press to view troubleshooting steps</source>
        <translation>Fabrane kann keine Verbindung zu %1 herstellen. Wenn das weiterhin passiert, klicke hier, um Schritte zur Fehlerbehebung zu sehen</translation>
    </message>
    <message>
        <source>%1 is not running</source>
        <translation>%1 wird nicht ausgeführt</translation>
    </message>
    <message>
        <source>Cannot load custom app from &quot;%1&quot; (empty or does not exist)</source>
        <translation>Benutzerdefinierte App kann nicht aus &quot;%1&quot; geladen werden (leer oder nicht vorhanden)</translation>
    </message>
</context>
<context>
    <name>AppGrid</name>
    <message>
        <source>Load Profile</source>
        <translation>Profil laden</translation>
    </message>
    <message>
        <source>Update Open Apps</source>
        <translation>Geöffnete Apps aktualisieren</translation>
    </message>
</context>
<context>
    <name>AppGridIcon</name>
    <message>
        <source>The app integration &apos;%1&apos; failed to load. See %2 &gt; Integrations for more details.</source>
        <translation>Die App-Integration „%1“ konnte nicht geladen werden. Details unter %2 &gt; Integrationen.</translation>
    </message>
    <message>
        <source>This is a &lt;b&gt;community-developed integration&lt;/b&gt;; it is not officially supported by Vellacor. Please contact the developer for support.</source>
        <translation>Dies ist eine &lt;b&gt;von der Community entwickelte Integration&lt;/b&gt;; sie wird von Vellacor nicht offiziell unterstützt. Wende dich für Hilfe an den Entwickler.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>AppGridIconModel</name>
    <message>
        <source>Now Available:&lt;br&gt;&lt;/br&gt; Unreal Engine</source>
        <translation>Jetzt verfügbar:&lt;br&gt;&lt;/br&gt; Unreal Engine</translation>
    </message>
    <message>
        <source>Vellacor + Unreal Engine integration now available. &lt;b&gt;Click to view &lt;/b&gt; on the Epic Games store</source>
        <translation>Die Integration Vellacor + Unreal Engine ist jetzt verfügbar. &lt;b&gt;Klicken, um sie &lt;/b&gt; im Epic Games Store anzusehen</translation>
    </message>
    <message>
        <source>Now Available:&lt;br&gt;&lt;/br&gt; Final Cut Pro</source>
        <translation>Jetzt verfügbar:&lt;br&gt;&lt;/br&gt; Final Cut Pro</translation>
    </message>
    <message>
        <source>The Vellacor + Final Cut Pro integration is now available, powered by CommandPost. &lt;b&gt;Click to learn more&lt;/b&gt;</source>
        <translation>Die Integration Vellacor + Final Cut Pro ist jetzt verfügbar, ermöglicht durch CommandPost. &lt;b&gt;Klicken für mehr Informationen&lt;/b&gt;</translation>
    </message>
</context>
<context>
    <name>AppModel</name>
    <message>
        <source>Universal</source>
        <translation>Universal</translation>
    </message>
    <message>
        <source>built in</source>
        <translation>integriert</translation>
    </message>
</context>
<context>
    <name>AppSocketModel</name>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
</context>
<context>
    <name>Assignment</name>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Rose</source>
        <translation>Rosé</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Hot Pink</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Sky Blue</source>
        <translation>Himmelblau</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Sea Foam</source>
        <translation>Meeresgrün</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
</context>
<context>
    <name>Brenix</name>
    <message>
        <source>The connection to the Vellacor Service ended during the firmware update.</source>
        <translation>Die Verbindung zum Vellacor Service wurde während des Firmware-Updates beendet.</translation>
    </message>
    <message>
        <source>The Vellacor Service ended during the firmware update.</source>
        <translation>Der Vellacor Service wurde während des Firmware-Updates beendet.</translation>
    </message>
    <message>
        <source>Firmware update available. Open &lt;a href=&quot;vellacorUpdatesPage&quot;&gt;Help &amp;gt; Vellacor Updates&lt;/a&gt; to install the latest firmware.</source>
        <translation>Firmware-Update verfügbar. Öffne &lt;a href=&quot;vellacorUpdatesPage&quot;&gt;Hilfe &amp;gt; Vellacor Updates&lt;/a&gt;, um die neueste Firmware zu installieren.</translation>
    </message>
    <message>
        <source>The Vellacor Service is not connected. Try again once it is running.</source>
        <translation>Der Vellacor Service ist nicht verbunden. Versuche es erneut, sobald er läuft.</translation>
    </message>
</context>
<context>
    <name>ClickSelectMenu</name>
    <message>
        <source>Click to set</source>
        <translation>Zum Festlegen klicken</translation>
    </message>
</context>
<context>
    <name>CrashReportConsent</name>
    <message>
        <source>Waiting...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>What went wrong?</source>
        <translation>Was ist schiefgelaufen?</translation>
    </message>
    <message>
        <source>Switching between apps</source>
        <translation>Wechsel zwischen Apps</translation>
    </message>
    <message>
        <source>Using the console</source>
        <translation>Benutzung der Konsole</translation>
    </message>
    <message>
        <source>Updating app, firmware or screen</source>
        <translation>Aktualisierung von App, Firmware oder Display</translation>
    </message>
    <message>
        <source>Something else crashed my system</source>
        <translation>Etwas anderes hat mein System abstürzen lassen</translation>
    </message>
    <message>
        <source>Shutdown (manual/during update)</source>
        <translation>Herunterfahren (manuell/während eines Updates)</translation>
    </message>
    <message>
        <source>Closing Fabrane</source>
        <translation>Beenden von Fabrane</translation>
    </message>
    <message>
        <source>Everything is fine</source>
        <translation>Alles ist in Ordnung</translation>
    </message>
    <message>
        <source>I don&apos;t know</source>
        <translation>Ich weiß es nicht</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>A Problem Was Detected</source>
        <translation>Ein Problem wurde erkannt</translation>
    </message>
    <message>
        <source>Report sent!</source>
        <translation>Bericht gesendet!</translation>
    </message>
    <message>
        <source>Vellacor Fabrane did not shut down correctly</source>
        <translation>Vellacor Fabrane wurde nicht korrekt beendet</translation>
    </message>
    <message>
        <source>Did something go wrong?</source>
        <translation>Ist etwas schiefgelaufen?</translation>
    </message>
    <message>
        <source>E-mail address (required)</source>
        <translation>E-Mail-Adresse (Pflicht)</translation>
    </message>
    <message>
        <source>Support Ticket # (Optional)</source>
        <translation>Ticketnummer (optional)</translation>
    </message>
    <message>
        <source>Please let us know any relevant information, including the applications you use your console with. Thanks for your help!</source>
        <translation>Teile uns alle wichtigen Informationen mit, auch die Anwendungen, mit denen du deine Konsole verwendest. Danke für deine Hilfe!</translation>
    </message>
    <message>
        <source>Invalid email!</source>
        <translation>Ungültige E-Mail-Adresse!</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Senden</translation>
    </message>
</context>
<context>
    <name>CustomDialog</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>CustomTable</name>
    <message>
        <source>Unknown App</source>
        <translation>Unbekannte App</translation>
    </message>
    <message>
        <source>No integrations loaded. Please select an integration using the &apos;+&apos; button.</source>
        <translation>Keine Integrationen geladen. Wähle eine Integration über die Schaltfläche „+“ aus.</translation>
    </message>
</context>
<context>
    <name>DiscardQuestion</name>
    <message>
        <source>Discard this report?</source>
        <translation>Diesen Bericht verwerfen?</translation>
    </message>
    <message>
        <source>What you typed will be lost.</source>
        <translation>Was du eingegeben hast, geht verloren.</translation>
    </message>
    <message>
        <source>Keep Editing</source>
        <translation>Weiter bearbeiten</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
</context>
<context>
    <name>DownloadUpdate</name>
    <message>
        <source>Software Update</source>
        <translation>Software-Update</translation>
    </message>
    <message>
        <source>Please download the latest version to get all the new features and bug fixes.</source>
        <translation>Bitte lade die neueste Version herunter, um alle neuen Funktionen und Fehlerbehebungen zu erhalten.</translation>
    </message>
    <message>
        <source>For the full list of features since your last update, please visit the &lt;a href=&quot;%1&quot;&gt;Release Notes&lt;/a&gt;.</source>
        <translation>Die vollständige Liste der Neuerungen seit deinem letzten Update findest du in den &lt;a href=&quot;%1&quot;&gt;Versionshinweisen&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>DropdownQuestions</name>
    <message>
        <source>Please fill out all questions.</source>
        <translation>Bitte beantworte alle Fragen.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
</context>
<context>
    <name>EditModeTags</name>
    <message>
        <source>Fabrane will switch profiles automatically when switching between supported %1 modes. Select the mode(s) you wish to use this profile with below:</source>
        <translation>Fabrane wechselt die Profile automatisch, wenn du zwischen unterstützten %1-Modi wechselst. Wähle unten die Modi aus, mit denen du dieses Profil verwenden möchtest:</translation>
    </message>
    <message>
        <source>Mode Switching</source>
        <translation>Moduswechsel</translation>
    </message>
    <message>
        <source>No matching modes available...</source>
        <translation>Keine passenden Modi verfügbar...</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>FCPXKeyboardShortcuts</name>
    <message>
        <source>New Project</source>
        <translation>Neues Projekt</translation>
    </message>
    <message>
        <source>New Event</source>
        <translation>Neues Event</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>einführen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Append to Storyline</source>
        <translation>An Handlung anhängen</translation>
    </message>
    <message>
        <source>Add Marker</source>
        <translation>Marker hinzufügen</translation>
    </message>
    <message>
        <source>Delete Markers in Selection</source>
        <translation>Markers in der Auswahl entfernen</translation>
    </message>
    <message>
        <source>Select Tool</source>
        <translation>Auswahl-Werkzeug</translation>
    </message>
    <message>
        <source>Trim Tool</source>
        <translation>Zuschneiden-Werkzeug</translation>
    </message>
    <message>
        <source>Position Tool</source>
        <translation>Position- Werkzeug</translation>
    </message>
    <message>
        <source>Range Selection Tool</source>
        <translation>Bereichsauswahl-Werkzeug</translation>
    </message>
    <message>
        <source>Blade Tool</source>
        <translation>Schneiden-Werkzeug</translation>
    </message>
    <message>
        <source>Zoom Tool</source>
        <translation>Zoom-Werkzeug</translation>
    </message>
    <message>
        <source>Hand Tool</source>
        <translation>Hand-Werkzeug</translation>
    </message>
    <message>
        <source>Blade</source>
        <translation>Schneiden</translation>
    </message>
    <message>
        <source>Blade All</source>
        <translation>Alle Schneiden</translation>
    </message>
    <message>
        <source>Trim Start</source>
        <translation>Start trimmen</translation>
    </message>
    <message>
        <source>Trim End</source>
        <translation>Ende trimmen</translation>
    </message>
    <message>
        <source>Trim to Playhead</source>
        <translation>Zur Abspielposition trimmen</translation>
    </message>
    <message>
        <source>Extend Edit</source>
        <translation>Schnitt erweitern</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>Wiedergabe/Pause</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>Play Selection</source>
        <translation>Auswahl wiedergeben</translation>
    </message>
    <message>
        <source>/</source>
        <translation>/</translation>
    </message>
    <message>
        <source>Play Around</source>
        <translation>Umgebung abspielen</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Play from Beginning</source>
        <translation>Vom Anfang wiedergeben</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>Play to End</source>
        <translation>Bis zum Ende wiedergeben</translation>
    </message>
    <message>
        <source>O</source>
        <translation>O</translation>
    </message>
    <message>
        <source>Play Full Screen</source>
        <translation>Im Vollbildmodus spielen</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>Loop Playback</source>
        <translation>Wiedergabe als Endlosschleife</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation>Vorspulen</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Zurückspulen</translation>
    </message>
    <message>
        <source>J</source>
        <translation>J</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <translation>Vorgehen</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Go Backward</source>
        <translation>Zurückgehen</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Go Forward (10 Frames)</source>
        <translation>10 Bilder vorgehen</translation>
    </message>
    <message>
        <source>Go Backward (10 Frames)</source>
        <translation>10 Bilder zurückgehen</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoomen</translation>
    </message>
    <message>
        <source>Go to Next Item</source>
        <translation>Zum nächsten Objekt</translation>
    </message>
    <message>
        <source>Adjust any property</source>
        <translation>Beliebige Eigenschaft anpassen</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tabulator</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Go to Previous/Next Marker</source>
        <translation>Zum vorherigen/nächsten Marker</translation>
    </message>
    <message>
        <source>Move Playhead</source>
        <translation>Abspielposition bewegen</translation>
    </message>
    <message>
        <source>Move Playhead (10 frames)</source>
        <translation>Abspielposition bewegen (10 Bilder)</translation>
    </message>
    <message>
        <source>Nudge Clip</source>
        <translation>Clip verschieben</translation>
    </message>
    <message>
        <source>Nudge Clip (10 Frames)</source>
        <translation>Clip verschieben (10 Bilder)</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Playback/Navigation</source>
        <translation>Wiedergabe/Navigation</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>Werkzeug</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>Trimmen</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Markieren</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdaterWorker</name>
    <message>
        <source>Couldn&apos;t find firmware .hex file</source>
        <translation>Die Firmware-Datei (.hex) wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Bootloader...</source>
        <translation>Bootloader...</translation>
    </message>
    <message>
        <source>Erasing...</source>
        <translation>Löschen...</translation>
    </message>
    <message>
        <source>Flashing...</source>
        <translation>Schreiben...</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Fertig!</translation>
    </message>
</context>
<context>
    <name>GettingStarted</name>
    <message>
        <source>Getting Started</source>
        <translation>Erste Schritte</translation>
    </message>
</context>
<context>
    <name>HeadsUpDisplay</name>
    <message>
        <source>Profile Switched</source>
        <translation>Profil gewechselt</translation>
    </message>
    <message>
        <source>App Mode Switched</source>
        <translation>App-Modus gewechselt</translation>
    </message>
    <message>
        <source>New Profile</source>
        <translation>Neues Profil</translation>
    </message>
    <message>
        <source>Notification Panel</source>
        <translation>Benachrichtigungsfeld</translation>
    </message>
    <message>
        <source>Plugin Status</source>
        <translation>Plug-in-Status</translation>
    </message>
    <message>
        <source>You can drag me!</source>
        <translation>Sie können mich verschieben!</translation>
    </message>
</context>
<context>
    <name>IntegrationsPage</name>
    <message>
        <source>Browse for a custom integration folder</source>
        <translation>Ordner einer eigenen Integration auswählen</translation>
    </message>
    <message>
        <source>Reload custom integrations from your file system</source>
        <translation>Eigene Integrationen neu aus dem Dateisystem laden</translation>
    </message>
    <message>
        <source>Remove the selected integration from Fabrane</source>
        <translation>Die ausgewählte Integration aus Fabrane entfernen</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Clear all custom integrations</source>
        <translation>Alle eigenen Integrationen entfernen</translation>
    </message>
</context>
<context>
    <name>IssueReport</name>
    <message>
        <source>Waiting...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Customer Support</source>
        <translation>Kundensupport</translation>
    </message>
    <message>
        <source>Thanks for the feedback! We&apos;ll be in touch.</source>
        <translation>Danke für dein Feedback! Wir melden uns bei dir.</translation>
    </message>
    <message>
        <source>Has this been a problem since you first used Vellacor?</source>
        <translation>Besteht das Problem, seit du Vellacor zum ersten Mal verwendet hast?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>I&apos;m not sure</source>
        <translation>Ich bin nicht sicher</translation>
    </message>
    <message>
        <source>Did you first notice the issue after an update?</source>
        <translation>Ist dir das Problem zuerst nach einem Update aufgefallen?</translation>
    </message>
    <message>
        <source>Yes: %1 update</source>
        <translation>Ja: %1-Update</translation>
    </message>
    <message>
        <source>Yes: Fabrane update</source>
        <translation>Ja: Fabrane-Update</translation>
    </message>
    <message>
        <source>Yes: Firmware</source>
        <translation>Ja: Firmware</translation>
    </message>
    <message>
        <source>Yes: Other app update</source>
        <translation>Ja: Update einer anderen App</translation>
    </message>
    <message>
        <source>How is your console connected to your computer?</source>
        <translation>Wie ist deine Konsole mit deinem Computer verbunden?</translation>
    </message>
    <message>
        <source>Directly through USB</source>
        <translation>Direkt über USB</translation>
    </message>
    <message>
        <source>Through USB hub</source>
        <translation>Über einen USB-Hub</translation>
    </message>
    <message>
        <source>Through another device</source>
        <translation>Über ein anderes Gerät</translation>
    </message>
    <message>
        <source>Have you tried using an alternate USB cable?</source>
        <translation>Hast du ein anderes USB-Kabel ausprobiert?</translation>
    </message>
    <message>
        <source>Are there any visible flaws on the USB port or the pin/pad contacts?</source>
        <translation>Gibt es sichtbare Schäden am USB-Anschluss oder an den Pin-/Pad-Kontakten?</translation>
    </message>
    <message>
        <source>How can we help?</source>
        <translation>Wie können wir helfen?</translation>
    </message>
    <message>
        <source>My console is connected via USB but it does not appear in Fabrane</source>
        <translation>Meine Konsole ist über USB verbunden, erscheint aber nicht in Fabrane</translation>
    </message>
    <message>
        <source>My console cannot control my system or software</source>
        <translation>Meine Konsole kann mein System oder meine Software nicht steuern</translation>
    </message>
    <message>
        <source>My console loses its USB connection unexpectedly</source>
        <translation>Meine Konsole verliert unerwartet ihre USB-Verbindung</translation>
    </message>
    <message>
        <source>Something else (Other)</source>
        <translation>Etwas anderes (Sonstiges)</translation>
    </message>
    <message>
        <source>Which of these best describes the issue?</source>
        <translation>Was beschreibt das Problem am besten?</translation>
    </message>
    <message>
        <source>My entire console is missing from the Fabrane interface</source>
        <translation>Meine ganze Konsole fehlt in der Fabrane-Oberfläche</translation>
    </message>
    <message>
        <source>Some modules are missing from the Fabrane interface</source>
        <translation>Einige Module fehlen in der Fabrane-Oberfläche</translation>
    </message>
    <message>
        <source>My console cannot control any application</source>
        <translation>Meine Konsole kann keine Anwendung steuern</translation>
    </message>
    <message>
        <source>My console cannot control a specific application (ex. Photoshop)</source>
        <translation>Meine Konsole kann eine bestimmte App nicht steuern (z. B. Photoshop)</translation>
    </message>
    <message>
        <source>My console cannot control a specific application function (ex. &apos;Exposure&apos;)</source>
        <translation>Meine Konsole kann eine App-Funktion nicht steuern (z. B. „Belichtung“)</translation>
    </message>
    <message>
        <source>Modules do not respond to being re-arranged or actuated</source>
        <translation>Module reagieren nicht, wenn sie umgesteckt oder betätigt werden</translation>
    </message>
    <message>
        <source>Modules disappear from the Fabrane interface</source>
        <translation>Module verschwinden aus der Fabrane-Oberfläche</translation>
    </message>
    <message>
        <source>Module LED lights flash or change color unexpectedly</source>
        <translation>Modul-LEDs blinken oder wechseln unerwartet die Farbe</translation>
    </message>
    <message>
        <source>A few more questions...</source>
        <translation>Noch ein paar Fragen...</translation>
    </message>
    <message>
        <source>How can we follow up?</source>
        <translation>Wie können wir dich erreichen?</translation>
    </message>
    <message>
        <source>E-mail address (required)</source>
        <translation>E-Mail-Adresse (Pflicht)</translation>
    </message>
    <message>
        <source>Support Ticket # (Optional)</source>
        <translation>Ticketnummer (optional)</translation>
    </message>
    <message>
        <source>Please let us know any relevant information, including the applications you use Vellacor with. Thanks for your help!</source>
        <translation>Teile uns alle wichtigen Informationen mit, auch die Anwendungen, mit denen du Vellacor verwendest. Danke für deine Hilfe!</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Senden</translation>
    </message>
</context>
<context>
    <name>JoystickAxisSetting</name>
    <message>
        <source>Joystick A%1</source>
        <translation>Joystick A%1</translation>
    </message>
</context>
<context>
    <name>JoystickButtonSetting</name>
    <message>
        <source>Joystick B%1</source>
        <translation>Joystick B%1</translation>
    </message>
</context>
<context>
    <name>KeyboardShortcuts</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öfnen</translation>
    </message>
    <message>
        <source>Default Shortcuts.</source>
        <translation>Standard Tastaturbefehle.</translation>
    </message>
</context>
<context>
    <name>LayoutView</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Press to view troubleshooting steps</source>
        <translation>Klicke hier, um Schritte zur Fehlerbehebung zu sehen</translation>
    </message>
    <message>
        <source>%1 Disconnected</source>
        <translation>%1 getrennt</translation>
    </message>
    <message>
        <source>In the application&apos;s Window &amp;gt; Extensions menu, check that &quot;Vellacor Extension&quot; is listed. If it is not, close all Adobe applications and &lt;a href=&quot;reinstallExtension&quot;&gt;re-install the extension&lt;/a&gt;.</source>
        <translation>Prüfe im Menü Fenster &amp;gt; Erweiterungen der Anwendung, ob &quot;Vellacor Extension&quot; aufgeführt ist. Falls nicht, schließe alle Adobe-Anwendungen und &lt;a href=&quot;reinstallExtension&quot;&gt;installiere die Erweiterung neu&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>Also enable the Vellacor control surface plug-in in the application&apos;s Preferences &amp;gt; Control Surface.</source>
        <translation>Aktiviere außerdem das Vellacor-Steuerungsoberflächen-Plug-in unter Einstellungen &amp;gt; Steuerungsoberfläche der Anwendung.</translation>
    </message>
    <message>
        <source>If the problem persists, follow the &lt;a href=&quot;%1&quot;&gt;plug-in setup article&lt;/a&gt; or &lt;a href=&quot;%2&quot;&gt;contact support&lt;/a&gt;.</source>
        <translation>Besteht das Problem weiter, folge dem &lt;a href=&quot;%1&quot;&gt;Artikel zur Plug-in-Einrichtung&lt;/a&gt; oder &lt;a href=&quot;%2&quot;&gt;wende dich an den Support&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>Modes: </source>
        <translation>Modi: </translation>
    </message>
    <message>
        <source>Select Modes</source>
        <translation>Modi auswählen</translation>
    </message>
    <message>
        <source>Load Profile</source>
        <translation>Profil laden</translation>
    </message>
    <message>
        <source>Save Profile As...</source>
        <translation>Profil speichern unter...</translation>
    </message>
    <message>
        <source>Upload &amp; Share Profile</source>
        <translation>Profil hochladen und teilen</translation>
    </message>
    <message>
        <source>Customize Profile Icon</source>
        <translation>Profilsymbol anpassen</translation>
    </message>
    <message>
        <source>Reset Modules</source>
        <translation>Module zurücksetzen</translation>
    </message>
    <message>
        <source>Rotate Kit</source>
        <translation>Kit drehen</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Verbindung erneut versuchen</translation>
    </message>
    <message>
        <source>Reset All Modules</source>
        <translation>Alle Module zurücksetzen</translation>
    </message>
    <message>
        <source>The settings for all the modules will be cleared</source>
        <translation>Die Einstellungen aller Module werden gelöscht</translation>
    </message>
    <message>
        <source>Would you like to save your changes?</source>
        <translation>Möchtest du deine Änderungen speichern?</translation>
    </message>
    <message>
        <source>Quick Start Profiles</source>
        <translation>Schnellstart-Profile</translation>
    </message>
</context>
<context>
    <name>LayoutViewController</name>
    <message>
        <source>Unknown Module Type</source>
        <translation>Unbekannter Modultyp</translation>
    </message>
    <message>
        <source>Error detecting the module type. Please remove and reconnect the module. If the problem persists, get help at </source>
        <translation>Der Modultyp wurde nicht erkannt. Bitte entferne das Modul und schließe es wieder an. Besteht das Problem weiter, findest du Hilfe unter </translation>
    </message>
</context>
<context>
    <name>MidiCCSetting</name>
    <message>
        <source>CC %1</source>
        <translation>CC %1</translation>
    </message>
</context>
<context>
    <name>MidiNoteSetting</name>
    <message>
        <source>%1%2</source>
        <translation>%1%2</translation>
    </message>
</context>
<context>
    <name>MidiPCSetting</name>
    <message>
        <source>PC %1</source>
        <translation>PC %1</translation>
    </message>
</context>
<context>
    <name>MidiPitchBendSetting</name>
    <message>
        <source>Pitch Bend %1</source>
        <translation>Pitch Bend %1</translation>
    </message>
</context>
<context>
    <name>MidiPressureSetting</name>
    <message>
        <source>Channel Pressure %1</source>
        <translation>Kanaldruck %1</translation>
    </message>
</context>
<context>
    <name>ModuleSettingsDialogWindow</name>
    <message>
        <source>Press</source>
        <translation>Drücken</translation>
    </message>
    <message>
        <source>Press and hold</source>
        <translation>Drücken und halten</translation>
    </message>
    <message>
        <source>Turn left</source>
        <translation>Nach links drehen</translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation>Nach rechts drehen</translation>
    </message>
    <message>
        <source>Press and turn left</source>
        <translation>Drücken und nach links drehen</translation>
    </message>
    <message>
        <source>Press and turn right</source>
        <translation>Drücken und nach rechts drehen</translation>
    </message>
    <message>
        <source>Slide</source>
        <translation>Schieben</translation>
    </message>
    <message>
        <source>Tilt left</source>
        <translation>Nach links kippen</translation>
    </message>
    <message>
        <source>Tilt right</source>
        <translation>Nach rechts kippen</translation>
    </message>
    <message>
        <source>Tilt up</source>
        <translation>Nach oben kippen</translation>
    </message>
    <message>
        <source>Tilt down</source>
        <translation>Nach unten kippen</translation>
    </message>
    <message>
        <source>Keystroke</source>
        <translation>Tastenanschlag</translation>
    </message>
    <message>
        <source>MIDI note</source>
        <translation>MIDI-Note</translation>
    </message>
    <message>
        <source>MIDI control change</source>
        <translation>MIDI Control Change</translation>
    </message>
    <message>
        <source>MIDI program change</source>
        <translation>MIDI Program Change</translation>
    </message>
    <message>
        <source>MIDI channel pressure</source>
        <translation>MIDI-Kanaldruck</translation>
    </message>
    <message>
        <source>MIDI pitch bend</source>
        <translation>MIDI Pitch Bend</translation>
    </message>
    <message>
        <source>Joystick button</source>
        <translation>Joystick-Taste</translation>
    </message>
    <message>
        <source>Joystick axis</source>
        <translation>Joystick-Achse</translation>
    </message>
    <message>
        <source>Application action</source>
        <translation>App-Aktion</translation>
    </message>
    <message>
        <source>Module Settings</source>
        <translation>Moduleinstellungen</translation>
    </message>
    <message>
        <source>Nothing assigned</source>
        <translation>Nichts zugewiesen</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Button</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>Axis</source>
        <translation>Achse</translation>
    </message>
    <message>
        <source>Press the keys…</source>
        <translation>Drücke die Tasten…</translation>
    </message>
    <message>
        <source>Click to record a keystroke</source>
        <translation>Klicken, um einen Tastenanschlag aufzunehmen</translation>
    </message>
    <message>
        <source>App action</source>
        <translation>App-Aktion</translation>
    </message>
    <message>
        <source>LED colour</source>
        <translation>LED-Farbe</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Assign</source>
        <translation>Zuweisen</translation>
    </message>
    <message>
        <source>Turn</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <source>Press and turn</source>
        <translation>Drücken und drehen</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Stellung</translation>
    </message>
    <message>
        <source>Turn position</source>
        <translation>Drehstellung</translation>
    </message>
    <message>
        <source>Tilt position left/right</source>
        <translation>Kippstellung links/rechts</translation>
    </message>
    <message>
        <source>Tilt position up/down</source>
        <translation>Kippstellung oben/unten</translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation>Kippen</translation>
    </message>
    <message>
        <source>Tilt left/right</source>
        <translation>Nach links/rechts kippen</translation>
    </message>
    <message>
        <source>Tilt up/down</source>
        <translation>Nach oben/unten kippen</translation>
    </message>
    <message>
        <source>Turn speed</source>
        <translation>Drehgeschwindigkeit</translation>
    </message>
    <message>
        <source>Not assigned: this action and the one on %1 exclude each other. Clear %1 first.</source>
        <translation>Nicht zugewiesen: Diese Aktion und die auf %1 schließen einander aus. Leere zuerst %1.</translation>
    </message>
</context>
<context>
    <name>MultipleChoiceQuestions</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>MultipleSelectableQuestions</name>
    <message>
        <source>Select all that apply:</source>
        <translation>Wähle alles Zutreffende aus:</translation>
    </message>
    <message>
        <source>Please select at least one option.</source>
        <translation>Bitte wähle mindestens eine Option aus.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
</context>
<context>
    <name>NativePluginInstaller</name>
    <message>
        <source>Installation failed! The plugin could not be found. Please reinstall Fabrane.</source>
        <translation>Installation fehlgeschlagen! Das Plugin wurde nicht gefunden. Bitte installiere Fabrane neu.</translation>
    </message>
    <message>
        <source>Installation failed! Error setting up folder.</source>
        <translation>Installation fehlgeschlagen! Fehler beim Einrichten des Ordners.</translation>
    </message>
    <message>
        <source>Installation failed! Error creating folder.</source>
        <translation>Installation fehlgeschlagen! Fehler beim Erstellen des Ordners.</translation>
    </message>
    <message>
        <source>Installation failed! Please make sure the Adobe application is closed and try again.</source>
        <translation>Installation fehlgeschlagen! Bitte stelle sicher, dass die Adobe-Anwendung geschlossen ist, und versuche es erneut.</translation>
    </message>
</context>
<context>
    <name>OlvanetKeyboardShortcuts</name>
    <message>
        <source>Increase Kelvin</source>
        <translation>Increase Kelvin</translation>
    </message>
    <message>
        <source>Decrease Kelvin</source>
        <translation>Decrease Kelvin</translation>
    </message>
    <message>
        <source>Increase Tint</source>
        <translation>Increase Tint</translation>
    </message>
    <message>
        <source>Decrease Tint</source>
        <translation>Decrease Tint</translation>
    </message>
    <message>
        <source>Increase Exposure</source>
        <translation>Increase Exposure</translation>
    </message>
    <message>
        <source>Decrease Exposure</source>
        <translation>Decrease Exposure</translation>
    </message>
    <message>
        <source>Increase Contrast</source>
        <translation>Increase Contrast</translation>
    </message>
    <message>
        <source>Decrease Contrast</source>
        <translation>Decrease Contrast</translation>
    </message>
    <message>
        <source>Increase Brightness</source>
        <translation>Increase Brightness</translation>
    </message>
    <message>
        <source>Decrease Brightness</source>
        <translation>Decrease Brightness</translation>
    </message>
    <message>
        <source>Increase Saturation</source>
        <translation>Increase Saturation</translation>
    </message>
    <message>
        <source>Decrease Saturation</source>
        <translation>Decrease Saturation</translation>
    </message>
    <message>
        <source>Increase Highlight</source>
        <translation>Increase Highlight</translation>
    </message>
    <message>
        <source>Decrease Highlight</source>
        <translation>Decrease Highlight</translation>
    </message>
    <message>
        <source>Increase Shadow</source>
        <translation>Increase Shadow</translation>
    </message>
    <message>
        <source>Decrease Shadow</source>
        <translation>Decrease Shadow</translation>
    </message>
    <message>
        <source>Increase Clarity</source>
        <translation>Increase Clarity</translation>
    </message>
    <message>
        <source>Decrease Clarity</source>
        <translation>Decrease Clarity</translation>
    </message>
    <message>
        <source>Increase Amount</source>
        <translation>Increase Amount</translation>
    </message>
    <message>
        <source>Decrease Amount</source>
        <translation>Decrease Amount</translation>
    </message>
    <message>
        <source>Increase Radius</source>
        <translation>Increase Radius</translation>
    </message>
    <message>
        <source>Decrease Radius</source>
        <translation>Decrease Radius</translation>
    </message>
    <message>
        <source>Increase Threshold</source>
        <translation>Increase Threshold</translation>
    </message>
    <message>
        <source>Decrease Threshold</source>
        <translation>Decrease Threshold</translation>
    </message>
    <message>
        <source>New Session</source>
        <translation>New Session</translation>
    </message>
    <message>
        <source>New Catalog</source>
        <translation>New Catalog</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öfnen</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Close Window</translation>
    </message>
    <message>
        <source>Import Images</source>
        <translation>Import Images</translation>
    </message>
    <message>
        <source>Add All Selected Variants to Selects Album</source>
        <translation>Add All Selected Variants to Selects Album</translation>
    </message>
    <message>
        <source>Rename Image</source>
        <translation>Rename Image</translation>
    </message>
    <message>
        <source>Remove from Catalog</source>
        <translation>Remove from Catalog</translation>
    </message>
    <message>
        <source>Delete Permanently</source>
        <translation>Delete Permanently</translation>
    </message>
    <message>
        <source>Process</source>
        <translation>Process</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message>
        <source>Invert Selection</source>
        <translation>Auswahl umkehren</translation>
    </message>
    <message>
        <source>Select Previous</source>
        <translation>Select Previous</translation>
    </message>
    <message>
        <source>Select Next</source>
        <translation>Nächste auswählen</translation>
    </message>
    <message>
        <source>Select Next Set</source>
        <translation>Select Next Set</translation>
    </message>
    <message>
        <source>Select Previous Set</source>
        <translation>Select Previous Set</translation>
    </message>
    <message>
        <source>Clear Compare Variant</source>
        <translation>Clear Compare Variant</translation>
    </message>
    <message>
        <source>Edit All Selected Variants</source>
        <translation>Edit All Selected Variants</translation>
    </message>
    <message>
        <source>Advanced Search</source>
        <translation>Advanced Search</translation>
    </message>
    <message>
        <source>Show/Hide Viewer</source>
        <translation>Show/Hide Viewer</translation>
    </message>
    <message>
        <source>Show Exposure Warning</source>
        <translation>Show Exposure Warning</translation>
    </message>
    <message>
        <source>Show Overlay</source>
        <translation>Show Overlay</translation>
    </message>
    <message>
        <source>Show Grid Guides</source>
        <translation>Show Grid Guides</translation>
    </message>
    <message>
        <source>Show/Hide Browser</source>
        <translation>Show/Hide Browser</translation>
    </message>
    <message>
        <source>Browser Auto Mode</source>
        <translation>Browser Auto Mode</translation>
    </message>
    <message>
        <source>Place Browser Left/Right/Below</source>
        <translation>Place Browser Left/Right/Below</translation>
    </message>
    <message>
        <source>Show/Hide Tools</source>
        <translation>Show/Hide Tools</translation>
    </message>
    <message>
        <source>Tools Auto Mode</source>
        <translation>Tools Auto Mode</translation>
    </message>
    <message>
        <source>Place Tools Left/Right</source>
        <translation>Place Tools Left/Right</translation>
    </message>
    <message>
        <source>Next Tool</source>
        <translation>Next Tool</translation>
    </message>
    <message>
        <source>Previous Tool</source>
        <translation>Previous Tool</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>Enter Full Screen</translation>
    </message>
    <message>
        <source>Rotate Left</source>
        <translation>Rotate Left</translation>
    </message>
    <message>
        <source>Rotate Right</source>
        <translation>Rotate Right</translation>
    </message>
    <message>
        <source>Snap to 90 Degrees</source>
        <translation>Snap to 90 Degrees</translation>
    </message>
    <message>
        <source>Copy Adjustments</source>
        <translation>Copy Adjustments</translation>
    </message>
    <message>
        <source>Apply Adjustments</source>
        <translation>Apply Adjustments</translation>
    </message>
    <message>
        <source>Copy and Apply Adjustments</source>
        <translation>Copy and Apply Adjustments</translation>
    </message>
    <message>
        <source>Auto Adjust</source>
        <translation>Auto Adjust</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>New Variant</source>
        <translation>New Variant</translation>
    </message>
    <message>
        <source>Clone Variant</source>
        <translation>Clone Variant</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Selection Tools</source>
        <translation>Selection Tools</translation>
    </message>
    <message>
        <source>Click to rotate between Select, Move To and Trash.</source>
        <translation>Click to rotate between Select, Move To and Trash.</translation>
    </message>
    <message>
        <source>Navigation Tools</source>
        <translation>Navigation Tools</translation>
    </message>
    <message>
        <source>Click to rotate between Pan, Overlay and Watermark.</source>
        <translation>Click to rotate between Pan, Overlay and Watermark.</translation>
    </message>
    <message>
        <source>Zoom Tools</source>
        <translation>Zoom Tools</translation>
    </message>
    <message>
        <source>Click to rotate between Zoom In and Zoom Out.</source>
        <translation>Click to rotate between Zoom In and Zoom Out.</translation>
    </message>
    <message>
        <source>Pick Focus Point</source>
        <translation>Pick Focus Point</translation>
    </message>
    <message>
        <source>Loupe</source>
        <translation>Lupe</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Freistell</translation>
    </message>
    <message>
        <source>Rotation Tools</source>
        <translation>Rotation Tools</translation>
    </message>
    <message>
        <source>Click to rotate between Straighten, Rotate Freehand, Rotate Left and Rotate Right</source>
        <translation>Click to rotate between Straighten, Rotate Freehand, Rotate Left and Rotate Right</translation>
    </message>
    <message>
        <source>Keystone Tools</source>
        <translation>Keystone Tools</translation>
    </message>
    <message>
        <source>Click to rotate between Keystone Vertical, Keystone Horizontal and Keystone</source>
        <translation>Click to rotate between Keystone Vertical, Keystone Horizontal and Keystone</translation>
    </message>
    <message>
        <source>Spot Tools</source>
        <translation>Spot Tools</translation>
    </message>
    <message>
        <source>Pick White Balance</source>
        <translation>Pick White Balance</translation>
    </message>
    <message>
        <source>Pick Highlight/Shadow Level</source>
        <translation>Pick Highlight/Shadow Level</translation>
    </message>
    <message>
        <source>Click to switch between Pick Highlight Level and Pick Shadow Level</source>
        <translation>Click to switch between Pick Highlight Level and Pick Shadow Level</translation>
    </message>
    <message>
        <source>Pick Curve Point/Luma Curve Point</source>
        <translation>Pick Curve Point/Luma Curve Point</translation>
    </message>
    <message>
        <source>Click to switch between Pick Curve Point and Pick Luma Curve Point</source>
        <translation>Click to switch between Pick Curve Point and Pick Luma Curve Point</translation>
    </message>
    <message>
        <source>Pick Skin Tone</source>
        <translation>Pick Skin Tone</translation>
    </message>
    <message>
        <source>Copy/Apply Adjustments</source>
        <translation>Copy/Apply Adjustments</translation>
    </message>
    <message>
        <source>Click to switch between Copy Adujustments and Apply Adjustments</source>
        <translation>Click to switch between Copy Adujustments and Apply Adjustments</translation>
    </message>
    <message>
        <source>Draw Mask</source>
        <translation>Draw Mask</translation>
    </message>
    <message>
        <source>Erase Mask</source>
        <translation>Erase Mask</translation>
    </message>
    <message>
        <source>Gradient Mask</source>
        <translation>Gradient Mask</translation>
    </message>
    <message>
        <source>Kelvin</source>
        <translation>Kelvin</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Tint</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Belichtung</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Sättigung</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>Clarity</source>
        <translation>klarheit</translation>
    </message>
    <message>
        <source>Select Previous/Next</source>
        <translation>Select Previous/Next</translation>
    </message>
    <message>
        <source>Select Set</source>
        <translation>Select Set</translation>
    </message>
    <message>
        <source>Select Tool Tab</source>
        <translation>Select Tool Tab</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Adjustments</source>
        <translation>Adjustments</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Cursor Tools</source>
        <translation>Cursor Tools</translation>
    </message>
    <message>
        <source>White Balance</source>
        <translation>White Balance</translation>
    </message>
    <message>
        <source>High Dynamic Range</source>
        <translation>High Dynamic Range</translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation>Sharpening</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Integrations</source>
        <translation>Integrationen</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Module animations</source>
        <translation>Modulanimationen</translation>
    </message>
    <message>
        <source>Show profile switching notification</source>
        <translation>Hinweis beim Profilwechsel anzeigen</translation>
    </message>
    <message>
        <source>Show Quick Start menu when creating a new profile</source>
        <translation>Schnellstartmenü beim Anlegen eines neuen Profils anzeigen</translation>
    </message>
    <message>
        <source>Launch at system start</source>
        <translation>Beim Systemstart öffnen</translation>
    </message>
    <message>
        <source>Close to menu bar</source>
        <translation>In die Menüleiste schließen</translation>
    </message>
    <message>
        <source>Close to system tray</source>
        <translation>In den Infobereich schließen</translation>
    </message>
    <message>
        <source>Automatically switch profiles based on active app</source>
        <translation>Profile automatisch nach der aktiven App wechseln</translation>
    </message>
    <message>
        <source>Allow apps to automatically change modes</source>
        <translation>Apps erlauben, den Modus automatisch zu wechseln</translation>
    </message>
    <message>
        <source>Allow connected apps to change module colors</source>
        <translation>Verbundenen Apps erlauben, die Modulfarben zu ändern</translation>
    </message>
    <message>
        <source>Enable debugging of module settings via Manual Entry view</source>
        <translation>Debugging der Moduleinstellungen über die Ansicht „Manuelle Eingabe“ aktivieren</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>Jetzt neu starten</translation>
    </message>
    <message>
        <source>Fabrane shows the new language after a restart.</source>
        <translation>Fabrane zeigt die neue Sprache nach einem Neustart.</translation>
    </message>
</context>
<context>
    <name>PresetController</name>
    <message>
        <source>Save Vellacor Profile</source>
        <translation>Vellacor-Profil speichern</translation>
    </message>
    <message>
        <source>Vellacor Profile (*.vellacor *.qvp)</source>
        <translation>Vellacor-Profil (*.vellacor *.qvp)</translation>
    </message>
    <message>
        <source>Open Profile</source>
        <translation>Profil öffnen</translation>
    </message>
    <message>
        <source>Profile (*.vellacor *.qvp)</source>
        <translation>Profil (*.vellacor *.qvp)</translation>
    </message>
    <message>
        <source>Customize Profile Icon</source>
        <translation>Profilsymbol anpassen</translation>
    </message>
    <message>
        <source>The profile could not be shared.</source>
        <translation>Das Profil konnte nicht geteilt werden.</translation>
    </message>
</context>
<context>
    <name>PrivateFolderNotice</name>
    <message>
        <source>Other users can change %1.</source>
        <translation>Andere Benutzer können %1 ändern.</translation>
    </message>
    <message>
        <source>%1 belongs to another user.</source>
        <translation>%1 gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>%1 is a link made by another user.</source>
        <translation>%1 ist eine Verknüpfung eines anderen Benutzers.</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 ist kein Ordner.</translation>
    </message>
    <message>
        <source>%1 is not an ordinary file.</source>
        <translation>%1 ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>%1 cannot be checked.</source>
        <translation>%1 lässt sich nicht prüfen.</translation>
    </message>
    <message>
        <source>Your settings are not saved there, so changes last only until you close Vellacor Fabrane.</source>
        <translation>Deine Einstellungen werden dort nicht gespeichert; Änderungen gelten nur, bis du Vellacor Fabrane schließt.</translation>
    </message>
    <message>
        <source>No log files are written.</source>
        <translation>Es werden keine Protokolldateien geschrieben.</translation>
    </message>
    <message>
        <source>Crash reports are not kept.</source>
        <translation>Absturzberichte werden nicht aufbewahrt.</translation>
    </message>
    <message>
        <source>To fix this, run in a terminal: %1</source>
        <translation>Um das zu beheben, führe in einem Terminal aus: %1</translation>
    </message>
</context>
<context>
    <name>Profile</name>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>Dials</source>
        <translation>Drehregler</translation>
    </message>
    <message>
        <source>Sliders</source>
        <translation>Schieberegler</translation>
    </message>
    <message>
        <source>Rotunels</source>
        <translation>Rotunels</translation>
    </message>
    <message>
        <source>New Profile</source>
        <translation>Neues Profil</translation>
    </message>
    <message>
        <source>Here&apos;s my &lt;b&gt;%1&lt;/b&gt; profile for &lt;b&gt;%2&lt;/b&gt;</source>
        <translation>Hier ist mein Profil &lt;b&gt;%1&lt;/b&gt; für &lt;b&gt;%2&lt;/b&gt;</translation>
    </message>
</context>
<context>
    <name>ProfileModel</name>
    <message>
        <source> </source>
        <translation> </translation>
    </message>
    <message>
        <source>The profile could not be shared.</source>
        <translation>Das Profil konnte nicht geteilt werden.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Design</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>Open apps</source>
        <translation>Geöffnete Apps</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Check for updates on startup</source>
        <translation>Beim Start nach Updates suchen</translation>
    </message>
    <message>
        <source>SysTray</source>
        <translation>Infobereich</translation>
    </message>
    <message>
        <source>Fabrane couldn&apos;t detect any system tray on this system.</source>
        <translation>Fabrane konnte auf diesem System keinen Infobereich finden.</translation>
    </message>
</context>
<context>
    <name>QuickStartIcon</name>
    <message>
        <source>Not Tagged</source>
        <translation>Ohne Tags</translation>
    </message>
    <message>
        <source>&lt;b&gt;Dials:&lt;/b&gt; %1</source>
        <translation>&lt;b&gt;Drehregler:&lt;/b&gt; %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sliders:&lt;/b&gt; %1</source>
        <translation>&lt;b&gt;Schieberegler:&lt;/b&gt; %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;Keys:&lt;/b&gt; %1</source>
        <translation>&lt;b&gt;Tasten:&lt;/b&gt; %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;Rotunels:&lt;/b&gt; %1</source>
        <translation>&lt;b&gt;Rotunels:&lt;/b&gt; %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;Modes:&lt;/b&gt; %1</source>
        <translation>&lt;b&gt;Modi:&lt;/b&gt; %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;Notes:&lt;/b&gt; %1</source>
        <translation>&lt;b&gt;Notizen:&lt;/b&gt; %1</translation>
    </message>
</context>
<context>
    <name>QuickStartIntro</name>
    <message>
        <source>Use Quick Start Profiles?</source>
        <translation>Schnellstart-Profile verwenden?</translation>
    </message>
    <message>
        <source>Browse Pre-Built Vellacor Profiles</source>
        <translation>Fertige Vellacor-Profile durchsuchen</translation>
    </message>
    <message>
        <source>Explore a library of pre-assigned profiles based on your console size.</source>
        <translation>Entdecke eine Bibliothek vorbelegter Profile passend zur Größe deiner Konsole.</translation>
    </message>
    <message>
        <source>Yeah, absolutely!</source>
        <translation>Ja, auf jeden Fall!</translation>
    </message>
    <message>
        <source>No thanks!</source>
        <translation>Nein, danke!</translation>
    </message>
    <message>
        <source>Remember my choice</source>
        <translation>Meine Auswahl merken</translation>
    </message>
</context>
<context>
    <name>QuickStartPanel</name>
    <message>
        <source>%1 Profiles</source>
        <translation>%1-Profile</translation>
    </message>
    <message>
        <source>No qualified profiles found.
Try adjusting the search criteria.</source>
        <translation>Keine passenden Profile gefunden.
Versuche es mit anderen Suchkriterien.</translation>
    </message>
    <message>
        <source>Dials</source>
        <translation>Drehregler</translation>
    </message>
    <message>
        <source>Sliders</source>
        <translation>Schieberegler</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>Rotunels</source>
        <translation>Rotunels</translation>
    </message>
    <message>
        <source># of Assignments</source>
        <translation>Anzahl der Zuweisungen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Go to Community Profiles</source>
        <translation>Zu den Community-Profilen</translation>
    </message>
    <message>
        <source>Load Profile</source>
        <translation>Profil laden</translation>
    </message>
</context>
<context>
    <name>QuorvelWindow</name>
    <message>
        <source>Fabrane is running in the menu bar. You are on the &quot;%1&quot; %2 profile.</source>
        <translation>Fabrane läuft in der Menüleiste weiter. Du bist im %2 Profil &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Plugins updated. Navigate to your profiles in Fabrane to see which apps need to be restarted.</source>
        <translation>Plug-ins aktualisiert. Öffne deine Profile in Fabrane, um zu sehen, welche Apps neu gestartet werden müssen.</translation>
    </message>
    <message>
        <source>Fabrane Service is not responding. To resolve this, please restart your computer and reopen Vellacor Fabrane. If this problem persists, please contact %1 for help.</source>
        <translation>Der Fabrane-Dienst antwortet nicht. Starte bitte deinen Computer neu und öffne Vellacor Fabrane erneut. Wenn das Problem weiter besteht, wende dich bitte an %1.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Community</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>New Profile</source>
        <translation>Neues Profil</translation>
    </message>
    <message>
        <source>Close Profile</source>
        <translation>Profil schließen</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>Save Profile</source>
        <translation>Profil speichern</translation>
    </message>
    <message>
        <source>Load Profile</source>
        <translation>Profil laden</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Select Next Profile</source>
        <translation>Nächstes Profil auswählen</translation>
    </message>
    <message>
        <source>Select Previous Profile</source>
        <translation>Vorheriges Profil auswählen</translation>
    </message>
    <message>
        <source>Share Profile</source>
        <translation>Profil teilen</translation>
    </message>
    <message>
        <source>Community Profiles</source>
        <translation>Community-Profile</translation>
    </message>
    <message>
        <source>Vellacor Updates</source>
        <translation>Vellacor-Updates</translation>
    </message>
    <message>
        <source>Customer Support</source>
        <translation>Kundensupport</translation>
    </message>
    <message>
        <source>Help Articles</source>
        <translation>Hilfeartikel</translation>
    </message>
    <message>
        <source>Getting Started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>Sign Integration</source>
        <translation>Integration signieren</translation>
    </message>
    <message>
        <source>Driver not installed (Exit code %1)</source>
        <translation>Treiber nicht installiert (Exit-Code %1)</translation>
    </message>
    <message>
        <source>We noticed your system language is German. Language settings can be changed in preferences.</source>
        <translation>Deine Systemsprache ist Deutsch. Die Sprache kannst du in den Einstellungen ändern.</translation>
    </message>
    <message>
        <source>Admin privileges are required to install the driver. Go to Help &gt; Vellacor Updates to try again.</source>
        <translation>Zum Installieren des Treibers sind Administratorrechte nötig. Unter Hilfe &gt; Vellacor-Updates kannst du es erneut versuchen.</translation>
    </message>
    <message>
        <source>The profile could not be shared.</source>
        <translation>Das Profil konnte nicht geteilt werden.</translation>
    </message>
    <message>
        <source>This window is not available in this version yet.</source>
        <translation>Dieses Fenster gibt es in dieser Version noch nicht.</translation>
    </message>
    <message>
        <source>Developer Tools</source>
        <translation>Entwicklerwerkzeuge</translation>
    </message>
</context>
<context>
    <name>Registration</name>
    <message>
        <source>Please register your Ostrevan</source>
        <translation>Bitte registriere deine Ostrevan</translation>
    </message>
    <message>
        <source>Given name</source>
        <translation>Vorname</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Nachname</translation>
    </message>
    <message>
        <source>E-mail Address</source>
        <translation>E-Mail-Adresse</translation>
    </message>
    <message>
        <source>Please enter a valid e-mail address</source>
        <translation>Bitte gib eine gültige E-Mail-Adresse ein</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Why Register?</source>
        <translation>Warum registrieren?</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Absenden</translation>
    </message>
</context>
<context>
    <name>RegistrationTextField</name>
    <message>
        <source>%1 may not be empty</source>
        <translation>%1 darf nicht leer sein</translation>
    </message>
</context>
<context>
    <name>ReportOutcome</name>
    <message>
        <source>Try Again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>ResetButton</name>
    <message>
        <source>Reset to Default</source>
        <translation>Auf Standard zurücksetzen</translation>
    </message>
</context>
<context>
    <name>ScreenImageUpdaterWorker</name>
    <message>
        <source>A connection error has occurred. Please re-connect the Core module and
 try again from Vellacor Updates.</source>
        <translation>Ein Verbindungsfehler ist aufgetreten. Bitte schließe das Core-Modul erneut an und
 versuche es noch einmal über Vellacor Updates.</translation>
    </message>
    <message>
        <source>The images could not be opened. Please contact Vellacor support if the issue persists.</source>
        <translation>Die Bilder konnten nicht geöffnet werden. Bitte wende dich an den Vellacor-Support, wenn das Problem weiterhin besteht.</translation>
    </message>
    <message>
        <source>Image at index %1 could not be read. Please contact Vellacor support if the issue persists.</source>
        <translation>Das Bild mit dem Index %1 konnte nicht gelesen werden. Bitte wende dich an den Vellacor-Support, wenn das Problem weiterhin besteht.</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Fertig!</translation>
    </message>
</context>
<context>
    <name>SearchBox</name>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>SerialHandler</name>
    <message>
        <source>Please unplug your console, wait at least 5 seconds and then plug it back in.</source>
        <translation>Bitte trenne deine Konsole, warte mindestens 5 Sekunden und schließe sie dann wieder an.</translation>
    </message>
</context>
<context>
    <name>SystemTrayController</name>
    <message>
        <source>Vellacor Fabrane is running</source>
        <translation>Vellacor Fabrane läuft</translation>
    </message>
    <message>
        <source>Open Fabrane</source>
        <translation>Fabrane öffnen</translation>
    </message>
    <message>
        <source>Vellacor Updates</source>
        <translation>Vellacor-Updates</translation>
    </message>
    <message>
        <source>Customer Support</source>
        <translation>Kundensupport</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Vellacor Fabrane: please select an application</source>
        <translation>Vellacor Fabrane: Bitte wähle eine Anwendung aus</translation>
    </message>
    <message>
        <source>Vellacor Fabrane: $1 - $2</source>
        <translation>Vellacor Fabrane: $1 - $2</translation>
    </message>
</context>
<context>
    <name>TabCloseButton</name>
    <message>
        <source>Close Tab</source>
        <translation>Tab schließen</translation>
    </message>
</context>
<context>
    <name>TabController</name>
    <message>
        <source>Please restart Adobe Premiere Pro if it is open. Navigate to Premiere Pro &gt; Preferences &gt; Control Surface.
    Click Add and select &quot;Vellacor&quot; from the Device Class dropdown.</source>
        <translation>Bitte starte Adobe Premiere Pro neu, falls es geöffnet ist. Öffne Premiere Pro &gt; Einstellungen &gt; Steuerungsoberfläche.
    Klicke auf Hinzufügen und wähle „Vellacor“ in der Liste Geräteklasse.</translation>
    </message>
    <message>
        <source>Please restart Adobe Audition if it is open. Navigate to Adobe Audition &gt; Preferences &gt; Control Surface. Select &quot;Vellacor&quot; from the Device Class dropdown.</source>
        <translation>Bitte starte Adobe Audition neu, falls es geöffnet ist. Öffne Adobe Audition &gt; Einstellungen &gt; Steuerungsoberfläche. Wähle „Vellacor“ in der Liste Geräteklasse.</translation>
    </message>
    <message>
        <source>Please restart Adobe Lightroom if it is open. Navigate to File &gt; Plug-in Manager. Select &quot;Vellacor Plugin&quot; from the list and click &quot;Enable&quot;.</source>
        <translation>Bitte starte Adobe Lightroom neu, falls es geöffnet ist. Öffne Datei &gt; Zusatzmoduls-Manager. Wähle „Vellacor Plugin“ in der Liste und klicke auf „Aktivieren“.</translation>
    </message>
    <message>
        <source>Please restart Capture One if it is open. Then navigate to &quot;Capture One &gt; Edit Keyboard Shortcuts...&quot;</source>
        <translation>Bitte starte Capture One neu, falls es geöffnet ist. Öffne dann „Capture One &gt; Tastaturbefehle bearbeiten...“</translation>
    </message>
    <message>
        <source>From the dropdown, select &quot;Quorvel_KeyboardMap&quot; as the Shortcut Layout.</source>
        <translation>Wähle in der Liste „Quorvel_KeyboardMap“ als Tastaturbelegung.</translation>
    </message>
    <message>
        <source>Character Animator support is experimental at the moment. If you are interested in using Vellacor with Character Animator, we&apos;d love to help you set it up. Get in touch at </source>
        <translation>Die Unterstützung für Character Animator ist derzeit experimentell. Wenn du Vellacor mit Character Animator verwenden möchtest, helfen wir dir gern bei der Einrichtung. Melde dich unter </translation>
    </message>
    <message>
        <source>App plugins updated. Navigate to your profiles in Fabrane to see which apps need to be restarted.</source>
        <translation>App-Plugins aktualisiert. In deinen Profilen in Fabrane siehst du, welche Apps neu gestartet werden müssen.</translation>
    </message>
    <message>
        <source>New Profile</source>
        <translation>Neues Profil</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Too many profiles!</source>
        <translation>Zu viele Profile!</translation>
    </message>
    <message>
        <source>You have reached the max number of profiles.</source>
        <translation>Du hast die maximale Anzahl an Profilen erreicht.</translation>
    </message>
    <message>
        <source>Adobe Extension installed successfully. Please restart all open Adobe apps.</source>
        <translation>Adobe-Erweiterung erfolgreich installiert. Bitte starte alle geöffneten Adobe-Apps neu.</translation>
    </message>
    <message>
        <source>An error occured while installing Adobe Extension. Admin permissions are required to install. Please try again.</source>
        <translation>Beim Installieren der Adobe-Erweiterung ist ein Fehler aufgetreten. Für die Installation sind Administratorrechte erforderlich. Bitte versuche es erneut.</translation>
    </message>
</context>
<context>
    <name>TutorialSlide</name>
    <message>
        <source>1. CONNECT YOUR CONSOLE</source>
        <translation>1. SCHLIESSE DEINE KONSOLE AN</translation>
    </message>
    <message>
        <source>Connect the Core module to your computer using the provided USB cable. Next, connect each module pin-to-pad. The LED halos on each module light up when connected properly.</source>
        <translation>Schließe das Core-Modul mit dem mitgelieferten USB-Kabel an deinen Computer an. Verbinde danach jedes Modul Pin an Pad. Die LED-Ringe der Module leuchten auf, wenn sie richtig verbunden sind.</translation>
    </message>
    <message>
        <source>2. CREATE A PROFILE</source>
        <translation>2. ERSTELLE EIN PROFIL</translation>
    </message>
    <message>
        <source>Select your desired application to automatically open a new profile. Assign Core module keys to &quot;Next Profile&quot; or &quot;Previous Profile&quot; to switch between profiles. Press and hold these keys to bring up a preview of your current profile on your screen.</source>
        <translation>Wähle die gewünschte Anwendung aus, um automatisch ein neues Profil zu öffnen. Belege Tasten des Core-Moduls mit „Nächstes Profil“ oder „Vorheriges Profil“, um zwischen Profilen zu wechseln. Halte diese Tasten gedrückt, um eine Vorschau deines aktuellen Profils auf dem Bildschirm anzuzeigen.</translation>
    </message>
    <message>
        <source>3. ASSIGN FUNCTIONS TO YOUR MODULES</source>
        <translation>3. WEISE DEINEN MODULEN FUNKTIONEN ZU</translation>
    </message>
    <message>
        <source>Click on a module to change its functionality, sensitivity, LED halo color, and name. The Presets menu allows for simple, one-click assignments. The Customize menu offers in-depth control including Keyboard, MIDI, and Joystick modes.</source>
        <translation>Klicke auf ein Modul, um seine Funktion, Empfindlichkeit, die Farbe des LED-Rings und seinen Namen zu ändern. Im Menü „Vorlagen“ weist du Funktionen mit einem Klick zu. Das Menü „Anpassen“ bietet dir volle Kontrolle, einschließlich der Modi Tastatur, MIDI und Joystick.</translation>
    </message>
    <message>
        <source>4. START CREATING</source>
        <translation>4. LEG LOS</translation>
    </message>
    <message>
        <source>You’re all set to start creating! Be sure to share your profiles with the &lt;a href=&quot;&quot;&gt;community&lt;/a&gt; and check out our full user guide if you have any questions about getting started.</source>
        <translation>Du bist startklar! Teile deine Profile unbedingt mit der &lt;a href=&quot;&quot;&gt;Community&lt;/a&gt; und wirf einen Blick in unser ausführliches Benutzerhandbuch, wenn du Fragen zum Einstieg hast.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
</context>
<context>
    <name>Updates</name>
    <message>
        <source>Searching for updates...</source>
        <translation>Suche nach Updates...</translation>
    </message>
    <message>
        <source>This is a special version intended to provide support
for Quorvel Core and legacy macOS versions 10.12-10.13
This version does not receive updates.</source>
        <translation>Dies ist eine Sonderversion zur Unterstützung
des Quorvel Core und älterer macOS-Versionen 10.12-10.13
Diese Version erhält keine Updates.</translation>
    </message>
    <message>
        <source>Do not unplug your Core module. Placing your Core module in Firmware Update Mode...</source>
        <translation>Trenne dein Core-Modul nicht. Dein Core-Modul wird in den Firmware-Update-Modus versetzt...</translation>
    </message>
    <message>
        <source>Do not unplug your Core module. Installing drivers...</source>
        <translation>Trenne dein Core-Modul nicht. Treiber werden installiert...</translation>
    </message>
    <message>
        <source>Do not unplug your Core module. Installing firmware...</source>
        <translation>Trenne dein Core-Modul nicht. Firmware wird installiert...</translation>
    </message>
    <message>
        <source>Firmware update failed due to &quot;%1&quot;. Disconnect and reconnect your Core and try again. If this continues, please contact us at </source>
        <translation>Das Firmware-Update ist fehlgeschlagen („%1“). Trenne deinen Core, schließe ihn wieder an und versuche es erneut. Wenn das Problem weiterhin besteht, kontaktiere uns unter </translation>
    </message>
    <message>
        <source>Could not find your Vellacor Core module in Firmware Update Mode. For more information, please search &quot;Firmware Update Mode&quot; on </source>
        <translation>Dein Vellacor-Core-Modul wurde im Firmware-Update-Modus nicht gefunden. Weitere Informationen findest du unter dem Suchbegriff „Firmware Update Mode“ auf </translation>
    </message>
    <message>
        <source>Could not locate the correct device for Firmware Update Mode. Please disconnect other USB devices such as MIDI controllers, Arduino, input peripherals, and try again. For more information, please search &quot;Firmware Update Mode&quot; on </source>
        <translation>Das richtige Gerät für den Firmware-Update-Modus wurde nicht gefunden. Bitte trenne andere USB-Geräte wie MIDI-Controller, Arduino oder Eingabegeräte und versuche es erneut. Weitere Informationen findest du unter dem Suchbegriff „Firmware Update Mode“ auf </translation>
    </message>
    <message>
        <source>Could not install drivers. Please grant Administrator permission when prompted by Windows. For more information, please search &quot;Firmware Update Mode&quot; on </source>
        <translation>Die Treiber konnten nicht installiert werden. Bitte erteile die Administratorberechtigung, wenn Windows danach fragt. Weitere Informationen findest du unter dem Suchbegriff „Firmware Update Mode“ auf </translation>
    </message>
    <message>
        <source>Could not validate Firmware Update file. Please re-install Vellacor Fabrane and try again. If this continues, please contact us at </source>
        <translation>Die Firmware-Update-Datei konnte nicht geprüft werden. Bitte installiere Vellacor Fabrane neu und versuche es erneut. Wenn das Problem weiterhin besteht, kontaktiere uns unter </translation>
    </message>
    <message>
        <source>Firmware installed successfully. Your Core module should automatically restart. If it does not, unplug and replug its USB cable.</source>
        <translation>Die Firmware wurde erfolgreich installiert. Dein Core-Modul sollte automatisch neu starten. Falls nicht, ziehe sein USB-Kabel ab und stecke es wieder ein.</translation>
    </message>
    <message>
        <source>Firmware installed successfully. Please unplug and replug your Core module&apos;s USB cable to complete the update.</source>
        <translation>Die Firmware wurde erfolgreich installiert. Bitte ziehe das USB-Kabel deines Core-Moduls ab und stecke es wieder ein, um das Update abzuschließen.</translation>
    </message>
    <message>
        <source>Vellacor Fabrane (Legacy 4.1)</source>
        <translation>Vellacor Fabrane (Legacy 4.1)</translation>
    </message>
    <message>
        <source>Quorvel Firmware/Screen Icons reinstalled successfully. Your Quorvel Core should automatically restart. If it does not, unplug and replug its USB cable.</source>
        <translation>Quorvel-Firmware/Bildschirmsymbole wurden erfolgreich neu installiert. Dein Quorvel Core sollte automatisch neu starten. Falls nicht, ziehe sein USB-Kabel ab und stecke es wieder ein.</translation>
    </message>
    <message>
        <source>Do not unplug your Quorvel Core or attach other modules. Firmware/Screen Icons reinstall in progress...</source>
        <translation>Trenne deinen Quorvel Core nicht und schließe keine weiteren Module an. Firmware/Bildschirmsymbole werden neu installiert...</translation>
    </message>
    <message>
        <source>We couldn&apos;t perform the firmware reinstall for your Quorvel Core. Please restart Fabrane and try again. If this continues, please contact us at </source>
        <translation>Die Firmware deines Quorvel Core konnte nicht neu installiert werden. Bitte starte Fabrane neu und versuche es erneut. Wenn das Problem weiterhin besteht, kontaktiere uns unter </translation>
    </message>
    <message>
        <source>Remove all modules from your Quorvel Core to begin reinstallation</source>
        <translation>Entferne alle Module von deinem Quorvel Core, um die Neuinstallation zu beginnen</translation>
    </message>
    <message>
        <source>Vellacor Fabrane
(Legacy 4.1)</source>
        <translation>Vellacor Fabrane
(Legacy 4.1)</translation>
    </message>
    <message>
        <source>Check for Software and Firmware Updates</source>
        <translation>Nach Software- und Firmware-Updates suchen</translation>
    </message>
    <message>
        <source>SOFTWARE</source>
        <translation>SOFTWARE</translation>
    </message>
    <message>
        <source>Current Software Version: %1</source>
        <translation>Aktuelle Softwareversion: %1</translation>
    </message>
    <message>
        <source>Software Release Notes</source>
        <translation>Versionshinweise der Software</translation>
    </message>
    <message>
        <source>This will update your software to the latest version.</source>
        <translation>Damit wird deine Software auf die neueste Version aktualisiert.</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>Current Firmware Version: %1</source>
        <translation>Aktuelle Firmwareversion: %1</translation>
    </message>
    <message>
        <source>Quorvel Core Module</source>
        <translation>Quorvel-Core-Modul</translation>
    </message>
    <message>
        <source>Update your Vellacor Core firmware to the latest version.</source>
        <translation>Aktualisiere die Firmware deines Vellacor Core auf die neueste Version.</translation>
    </message>
    <message>
        <source>Update Firmware (%1)</source>
        <translation>Firmware aktualisieren (%1)</translation>
    </message>
    <message>
        <source>Update Firmware</source>
        <translation>Firmware aktualisieren</translation>
    </message>
    <message>
        <source>Reinstall Firmware (%1)</source>
        <translation>Firmware neu installieren (%1)</translation>
    </message>
    <message>
        <source>Reinstall Quorvel Screen Icons</source>
        <translation>Quorvel-Bildschirmsymbole neu installieren</translation>
    </message>
    <message>
        <source>Advanced Options</source>
        <translation>Erweiterte Optionen</translation>
    </message>
    <message>
        <source>Reinstall firmware for your Quorvel Core if you are having problems</source>
        <translation>Installiere die Firmware deines Quorvel Core neu, wenn Probleme auftreten</translation>
    </message>
    <message>
        <source>Reinstall Quorvel Firmware</source>
        <translation>Quorvel-Firmware neu installieren</translation>
    </message>
</context>
<context>
    <name>UserPreferences</name>
    <message>
        <source>Select an integration folder</source>
        <translation>Integrationsordner auswählen</translation>
    </message>
</context>
<context>
    <name>WhyRegister</name>
    <message>
        <source>&lt;p&gt;Vellacor respects your privacy. We ask that you register your hardware for warranty purposes and to improve our customer support.&lt;/p&gt;&lt;p&gt;We may periodically send you updates related to your hardware, including a welcome email with links to instructional materials. You may unsubscribe from these emails at any time.&lt;/p&gt;&lt;p&gt;For more details, see our &lt;a href=&quot;%1&quot;&gt;Privacy Policy&lt;/a&gt; or &lt;a href=&quot;%2&quot;&gt;contact support&lt;/a&gt;.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Vellacor respektiert deine Privatsphäre. Wir bitten dich, deine Hardware für die Garantie und einen besseren Kundensupport zu registrieren.&lt;/p&gt;&lt;p&gt;Wir senden dir gelegentlich Neuigkeiten zu deiner Hardware, darunter eine Willkommens-E-Mail mit Links zu Anleitungen. Du kannst diese E-Mails jederzeit abbestellen.&lt;/p&gt;&lt;p&gt;Mehr dazu in unserer &lt;a href=&quot;%1&quot;&gt;Datenschutzerklärung&lt;/a&gt;, oder &lt;a href=&quot;%2&quot;&gt;wende dich an den Support&lt;/a&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Why Register?</source>
        <translation>Warum registrieren?</translation>
    </message>
</context>
<context>
    <name>ZendeskReport</name>
    <message>
        <source>No mail relay is set up on this computer, so reports cannot be mailed from it.</source>
        <translation>Auf diesem Computer ist kein Mail-Relay eingerichtet, daher können von hier keine Berichte verschickt werden.</translation>
    </message>
    <message>
        <source>The mail relay could not be reached. Please check your internet connection.</source>
        <translation>Das Mail-Relay war nicht erreichbar. Bitte prüfe deine Internetverbindung.</translation>
    </message>
    <message>
        <source>No secure connection to the mail relay could be made.</source>
        <translation>Es konnte keine sichere Verbindung zum Mail-Relay hergestellt werden.</translation>
    </message>
    <message>
        <source>The mail relay did not accept the report.</source>
        <translation>Das Mail-Relay hat den Bericht nicht angenommen.</translation>
    </message>
    <message>
        <source>Another report was sent before this one was through.</source>
        <translation>Ein anderer Bericht wurde gesendet, bevor dieser durch war.</translation>
    </message>
</context>
<context>
    <name>issueReport</name>
    <message>
        <source>Error sending feedback. If this continues, contact %1</source>
        <translation>Fehler beim Senden des Feedbacks. Wenn das weiterhin passiert, wende dich an %1</translation>
    </message>
</context>
</TS>
