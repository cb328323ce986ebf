/*
 * Routes every message box, text prompt, file, colour and font dialog through one Prompter:
 * instance() returns a scripted prompter a test has installed, else a process-wide QtPrompter. The
 * public helpers fill in the caption and buttons, and the file-dialog entry points first ask the
 * shared gate before calling the subclass's protected dialog hook, always with FileDialogOptions.
 * QtPrompter builds real Qt dialogs and remembers, per filter, the folder last chosen.
 * ScriptedPrompter installs itself as the override for its lifetime, records each prompt and
 * answers from queues filled beforehand.
 */
#include "platform/prompter.h"

#include "platform/instanceslot.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <utility>

namespace kestrum {

Prompter& Prompter::instance()
{
    // A scripted override wins on every call, so a test that installs one after the Qt prompter
    // was first used still gets its prompts.
    if (Prompter* p = InstanceSlot<Prompter>::override())
        return *p;
    // Built on the first call that finds no override and kept until the program exits.
    static QtPrompter qtPrompter;
    return qtPrompter;
}

QString Prompter::applicationTitle()
{
    const QString display = QGuiApplication::applicationDisplayName();
    // An empty display name falls back to the application name.
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

void Prompter::ShowMessage(const QString& text) { Show(Icon::None, applicationTitle(), text, Buttons::Ok); }

void Prompter::ShowError(const QString& text) { Show(Icon::Error, applicationTitle(), text, Buttons::Ok); }

bool Prompter::AskYesNo(const QString& text, const QString& caption)
{
    // Only Yes counts as true; a closed or cancelled box reads as No.
    return Show(Icon::Question, caption.isEmpty() ? applicationTitle() : caption, text, Buttons::YesNo) == Answer::Yes;
}

namespace {

Prompter::FileDialogGate& fileDialogGate()
{
    // Function-local, so the gate exists before any static code installs or queries it; an empty
    // std::function means no gate.
    static Prompter::FileDialogGate gate;
    return gate;
}

bool FileDialogAllowed() { return !fileDialogGate() || fileDialogGate()(); }

} // namespace

Prompter::FileDialogGate Prompter::SetFileDialogGate(FileDialogGate gate)
{
    // Hands back the gate being replaced, so the caller can restore it later.
    return std::exchange(fileDialogGate(), std::move(gate));
}

std::optional<QString> Prompter::OpenFileName(const QString& caption, const QString& directory, const QString& filter)
{
    // The gate is asked on every call; when it refuses, the subclass hook is never reached.
    if (!FileDialogAllowed())
        return std::nullopt;
    return ShowOpenFileDialog(caption, directory, filter, FileDialogOptions);
}

std::optional<QString> Prompter::SaveFileName(const QString& caption, const QString& fileName, const QString& filter)
{
    if (!FileDialogAllowed())
        return std::nullopt;
    return ShowSaveFileDialog(caption, fileName, filter, FileDialogOptions);
}

QString DialogStartPath(const QString& given, const QString& lastFolder, const QString& documents, const QString& home)
{
    // For example "/tmp/a.txt" comes back unchanged, whatever the remembered folders.
    if (QDir::isAbsolutePath(given))
        return given;
    QString folder = home;
    for (const QString& candidate : {lastFolder, documents}) {
        // An empty, relative or no-longer-existing candidate is skipped. The home folder is the
        // last resort and is used without checking.
        if (!candidate.isEmpty() && QDir::isAbsolutePath(candidate) && QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    }
    // For example, given "report.txt", no last folder and an existing "/home/u/Documents", this
    // gives "/home/u/Documents/report.txt"; an empty name gives the folder alone.
    return given.isEmpty() ? folder : QDir(folder).filePath(given);
}

// ---- Qt dialogs

Prompter::Answer QtPrompter::Show(Icon icon, const QString& caption, const QString& text, Buttons buttons,
                                  std::optional<Answer> defaultButton)
{
    // The active window may be null, in which case the box has no parent.
    QMessageBox box(QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    // A short text makes a narrow box whose title bar cuts the caption; keep room for the caption and the
    // window manager's buttons beside it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // For a caption 200 pixels wide: 200 * 5 / 4 + 150 = 400 pixels minimum width.
        const int captionWidth = box.fontMetrics().horizontalAdvance(caption) * 5 / 4 + 150;
        // Put in a new bottom row spanning every column, so it widens the box without moving its
        // contents.
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (defaultButton) {
        switch (*defaultButton) {
        case Answer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
        case Answer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
        case Answer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
        case Answer::No: box.setDefaultButton(QMessageBox::No); break;
        }
    }
    // exec() runs a local event loop until the box is closed.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::YesNo ? Answer::No : (buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel);
    }
}

std::optional<QString> QtPrompter::InputText(const QString& caption, const QString& prompt, const QString& value,
                                             bool password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                               password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    // Cancel yields nothing; OK yields the text, even an empty one.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

QString QtPrompter::startPath(const QString& given, const QString& filter) const
{
    // A filter with no remembered folder gives an empty string, which DialogStartPath skips.
    return DialogStartPath(given, lastFolders_.value(filter),
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
}

std::optional<QString> QtPrompter::rememberFolder(const QString& name, const QString& filter)
{
    // An empty name is what a cancelled Qt file dialog returns, so nothing is remembered.
    if (name.isEmpty())
        return std::nullopt;
    // Stored under the filter, so the next dialog for the same kind of file starts in this file's
    // folder.
    lastFolders_.insert(filter, QFileInfo(name).absolutePath());
    return name;
}

std::optional<QString> QtPrompter::ShowOpenFileDialog(const QString& caption, const QString& directory,
                                                      const QString& filter, QFileDialog::Options options)
{
    return rememberFolder(QFileDialog::getOpenFileName(QApplication::activeWindow(), caption,
                                                       startPath(directory, filter), filter, nullptr, options),
                          filter);
}

std::optional<QString> QtPrompter::ShowSaveFileDialog(const QString& caption, const QString& fileName,
                                                      const QString& filter, QFileDialog::Options options)
{
    return rememberFolder(QFileDialog::getSaveFileName(QApplication::activeWindow(), caption,
                                                       startPath(fileName, filter), filter, nullptr, options),
                          filter);
}

std::optional<QColor> QtPrompter::ChooseColor(const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, QApplication::activeWindow());
    // A cancelled colour dialog returns an invalid colour.
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

std::optional<FontSpec> QtPrompter::ChooseFont(const FontSpec& initial)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(initial), QApplication::activeWindow());
    if (!ok)
        return std::nullopt;
    // Starts from the initial spec so fields the font dialog does not set are kept.
    FontSpec font = initial;
    font.name = chosen.family();
    // Qt reports -1 here for a font sized in pixels rather than points.
    font.size = chosen.pointSize();
    font.bold = chosen.bold();
    font.italic = chosen.italic();
    font.underline = chosen.underline();
    font.strikeOut = chosen.strikeOut();
    return font;
}

// ---- Scripted prompter

ScriptedPrompter::ScriptedPrompter() : previous_(InstanceSlot<Prompter>::override())
{
    // Saves the previous override and installs this one; the destructor puts it back, so nested
    // scripted prompters must be destroyed in reverse order of construction.
    InstanceSlot<Prompter>::set(this);
}

ScriptedPrompter::~ScriptedPrompter() { InstanceSlot<Prompter>::set(previous_); }

QStringList ScriptedPrompter::messages() const
{
    QStringList texts;
    // Only message boxes count; inputs, file, colour and font dialogs are left out.
    for (const Record& r : records_)
        if (r.kind == Kind::Message)
            texts.append(r.text);
    return texts;
}

Prompter::Answer ScriptedPrompter::Show(Icon icon, const QString& caption, const QString& text, Buttons buttons,
                                        std::optional<Answer> defaultButton)
{
    // Recorded before the hook runs, so the hook sees this prompt as the last record.
    records_.append({Kind::Message, icon, caption, text, buttons, defaultButton});
    // The hook runs before an answer is taken, so it may still queue one with answerNext.
    if (onShow_)
        onShow_(records_.back());
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    default: return Answer::Yes;
    }
}

// A queued nullopt scripts a cancel; an empty queue cancels too. Text inputs and both file dialogs
// draw from this one queue in call order.
std::optional<QString> ScriptedPrompter::nextText() { return texts_.isEmpty() ? std::nullopt : texts_.takeFirst(); }

std::optional<QString> ScriptedPrompter::InputText(const QString& caption, const QString& prompt, const QString&,
                                                   bool password)
{
    // The record's text holds the prompt; the starting value is not recorded.
    records_.append({Kind::Input, Icon::None, caption, prompt, Buttons::OkCancel, {}, {}, password});
    return nextText();
}

std::optional<QString> ScriptedPrompter::ShowOpenFileDialog(const QString& caption, const QString&,
                                                            const QString& filter, QFileDialog::Options options)
{
    // The record's text holds the filter; the start folder is not recorded.
    records_.append({Kind::OpenFile, Icon::None, caption, filter, Buttons::OkCancel, {}, options});
    return nextText();
}

std::optional<QString> ScriptedPrompter::ShowSaveFileDialog(const QString& caption, const QString&,
                                                            const QString& filter, QFileDialog::Options options)
{
    records_.append({Kind::SaveFile, Icon::None, caption, filter, Buttons::OkCancel, {}, options});
    return nextText();
}

std::optional<QColor> ScriptedPrompter::ChooseColor(const QColor&)
{
    // Colour and font prompts record only their kind.
    records_.append({Kind::Color, Icon::None, {}, {}, Buttons::OkCancel, {}});
    return colors_.isEmpty() ? std::nullopt : colors_.takeFirst();
}

std::optional<FontSpec> ScriptedPrompter::ChooseFont(const FontSpec&)
{
    records_.append({Kind::Font, Icon::None, {}, {}, Buttons::OkCancel, {}});
    return fonts_.isEmpty() ? std::nullopt : fonts_.takeFirst();
}

} // namespace kestrum
