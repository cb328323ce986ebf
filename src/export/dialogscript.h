#pragma once

#include "platform/prompter.h"
#include "platform/shell.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace kestrum {

// Drives the export dialog from a script file, so that a test can run KestrumExport as a process of its own,
// make exports and close it. It exists only when the environment variable names a script; the program a user
// starts never has one. Once the dialog is shown the lines run in order:
//   kind TEXT            clicks the export kind's radio item with that text
//   set NAME TEXT        puts the text into the line edit NAME
//   check NAME 0|1       ticks or unticks the check box NAME as a user's click would
//   click NAME           clicks the button NAME
//   file PATH            the answer the next file dialog gives
//   input TEXT           the answer the next input box gives
//   cancel               the next file dialog or input box is cancelled
//   answer Yes|No|Ok|Cancel   the answer the next message box gives
//   opener desktop       files to open go to the desktop's opener, as without a script
//   waitfor PATH         the lines after it run once the file is there
// Message boxes are answered from the script (else with their first button) and files are not opened. When
// the program ends, each message box is written to standard output as "message<TAB>caption<TAB>text", each
// input box as "input<TAB>caption<TAB>prompt", each file dialog as "openfile<TAB>caption" or
// "savefile<TAB>caption", and each file the program asked the desktop to open as "open<TAB>path". A line that
// cannot be carried out is reported on standard error, beginning "script: ".
class DialogScript : public QObject {
public:
    static constexpr const char* EnvironmentVariable = "KESTRUM_EXPORT_SCRIPT";

    // The script named by the environment, installed; nothing when the variable is not set. Throws FileError
    // when the script cannot be read, a missing one included: the dialog would wait for a user who is not there.
    static std::unique_ptr<DialogScript> FromEnvironment();

    explicit DialogScript(const QStringList& lines);
    ~DialogScript() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(QWidget* dialog);
    void step(QWidget* dialog, const QString& line);

    QStringList lines_;
    qsizetype next_ = 0;
    ScriptedPrompter prompter_;
    std::unique_ptr<RecordingShell> shell_;
    bool started_ = false;
};

} // namespace kestrum
