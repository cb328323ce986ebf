/*
 * Reads a test script named by an environment variable and plays it against the export dialog once
 * that dialog is first shown. The constructor installs an application-wide event filter.
 * eventFilter catches the first Show of the widget named exportForm and queues run, which walks
 * lines_ from next_ and hands each line to step. Prompt answers are queued on prompter_, widget
 * lines act on children of the dialog, and a waitfor line parks the walk on a polling timer that
 * resumes it. The destructor prints what prompter_ and shell_ recorded.
 */
#include "export/dialogscript.h"

#include "platform/error.h"
#include "platform/textfile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>

namespace kestrum {

namespace {

// Only reports the problem: step returns after it, and run goes on with the next line.
void complain(const QString& text) { std::fprintf(stderr, "script: %s\n", qPrintable(text)); }

// The comparison is case-sensitive, and any other name, a misspelt one included, answers Yes.
Prompter::Answer answerNamed(const QString& name)
{
    if (name == QLatin1String("No"))
        return Prompter::Answer::No;
    if (name == QLatin1String("Ok"))
        return Prompter::Answer::Ok;
    if (name == QLatin1String("Cancel"))
        return Prompter::Answer::Cancel;
    return Prompter::Answer::Yes;
}

} // namespace

std::unique_ptr<DialogScript> DialogScript::FromEnvironment()
{
    const QString path = qEnvironmentVariable(EnvironmentVariable);
    if (path.isEmpty())
        return nullptr;
    const std::optional<QString> text = textfile::readText(path);
    if (!text)
        throw FileError(QStringLiteral("The script %1 cannot be read: there is no such file").arg(path));
    // Blank lines are dropped, so they are not steps. A trailing carriage return stays on a line
    // until run trims it.
    return std::make_unique<DialogScript>(text->split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

DialogScript::DialogScript(const QStringList& lines) : lines_(lines)
{
    // Scanned before any line runs, so the shell choice is made before an export can ask to open a
    // file. step ignores the opener line when it reaches it. Without it, shell_ holds a
    // RecordingShell whose calls the destructor prints.
    const bool desktopOpener = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.trimmed() == QLatin1String("opener desktop");
    });
    if (!desktopOpener)
        shell_ = std::make_unique<RecordingShell>();
    // Watches every object's events, so the dialog is caught however it is created. eventFilter
    // always returns false and never swallows an event.
    qApp->installEventFilter(this);
}

DialogScript::~DialogScript()
{
    // Records of any kind other than the four listed are not printed.
    for (const ScriptedPrompter::Record& record : prompter_.records()) {
        switch (record.kind) {
        case ScriptedPrompter::Kind::Message:
            std::printf("message\t%s\t%s\n", qPrintable(record.caption), qPrintable(record.text));
            break;
        case ScriptedPrompter::Kind::Input:
            std::printf("input\t%s\t%s\n", qPrintable(record.caption), qPrintable(record.text));
            break;
        case ScriptedPrompter::Kind::OpenFile: std::printf("openfile\t%s\n", qPrintable(record.caption)); break;
        case ScriptedPrompter::Kind::SaveFile: std::printf("savefile\t%s\n", qPrintable(record.caption)); break;
        default: break;
        }
    }
    // shell_ is absent when the script chose the desktop opener, so nothing about opened files is
    // printed then.
    if (shell_)
        for (const RecordingShell::Call& call : shell_->calls)
            std::printf("%s\t%s\n", qPrintable(call.verb), qPrintable(call.target));
    std::fflush(stdout);
}

bool DialogScript::eventFilter(QObject* watched, QEvent* event)
{
    // started_ makes the script start once, even if the dialog is hidden and shown again.
    if (!started_ && event->type() == QEvent::Show && watched->objectName() == QLatin1String("exportForm")) {
        started_ = true;
        auto* dialog = static_cast<QWidget*>(watched);
        // After the dialog's own show has run.
        QMetaObject::invokeMethod(
            this, [this, dialog] { run(dialog); }, Qt::QueuedConnection);
    }
    return false;
}

// Runs the lines from where it stopped; a "waitfor" line goes on once its file is there.
void DialogScript::run(QWidget* dialog)
{
    // next_ is a member, so a waitfor can return here and a later call resumes at the line after
    // it.
    while (next_ < lines_.size()) {
        const QString line = lines_[next_++].trimmed();
        if (line.startsWith(QLatin1String("waitfor "))) {
            const QString path = line.section(QLatin1Char(' '), 1);
            // Polls every 50 ms instead of blocking, so the event loop keeps running the export
            // the script started.
            auto* poll = new QTimer(this);
            // The dialog is held through a QPointer. If it is destroyed before the file appears,
            // the timer is freed and the rest of the script never runs.
            connect(poll, &QTimer::timeout, this, [this, poll, path, dialog = QPointer<QWidget>(dialog)] {
                if (!QFileInfo::exists(path))
                    return;
                poll->deleteLater();
                if (dialog)
                    run(dialog);
            });
            poll->start(50);
            return;
        }
        step(dialog, line);
    }
}

void DialogScript::step(QWidget* dialog, const QString& line)
{
    // For "set edName some text", verb is set, name is edName and argument is "some text". A
    // section from index 1 onward keeps every later word with its spaces.
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    const QString name = rest.section(QLatin1Char(' '), 0, 0);
    const QString argument = rest.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("file") || verb == QLatin1String("input")) {
        // The whole rest of the line, spaces included, becomes the next answer.
        prompter_.textNext(rest);
    } else if (verb == QLatin1String("cancel")) {
        prompter_.textNext(std::nullopt);
    } else if (verb == QLatin1String("opener")) {
        // Taken when the script was read.
    } else if (verb == QLatin1String("answer")) {
        prompter_.answerNext(answerNamed(rest));
    } else if (verb == QLatin1String("kind")) {
        // Only radio items whose parent is the rgExpType group count, and they are matched by
        // their visible text.
        for (QRadioButton* item : dialog->findChildren<QRadioButton*>())
            if (item->text() == rest && item->parent()->objectName() == QLatin1String("rgExpType"))
                return item->click();
        complain(QStringLiteral("No export kind %1.").arg(rest));
    } else if (verb == QLatin1String("set")) {
        if (auto* edit = dialog->findChild<QLineEdit*>(name))
            return edit->setText(argument);
        complain(QStringLiteral("No box %1.").arg(name));
    } else if (verb == QLatin1String("check") || verb == QLatin1String("click")) {
        auto* button = dialog->findChild<QAbstractButton*>(name);
        if (!button)
            return complain(QStringLiteral("No button %1.").arg(name));
        // check clicks only when the state differs from the wanted one, so the button's handlers
        // run as for a user. Any argument other than 1 means unticked.
        if (verb == QLatin1String("click") || button->isChecked() != (argument == QLatin1String("1")))
            button->click();
    } else {
        complain(QStringLiteral("Unknown script line: %1").arg(line));
    }
}

} // namespace kestrum
