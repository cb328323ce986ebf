#pragma once

#include "export/exportdialog.h"
#include "export/exportlock.h"
#include "platform/table.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace kestrum {

// The caption of the tool's message boxes.
inline constexpr const char* ExportApplicationTitle = "Kestrum Export";

// A filled circle of the main form's border decoration.
class CircleShape : public QWidget {
public:
    CircleShape(int diameter, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The small borderless main form of the export tool. Shown, it opens the table named by its first argument
// (shared, read-only), runs the export dialog and closes, which ends the program. A table that cannot be opened,
// or any other failure before the dialog closes, is shown as an error and then closes the form too, with a
// failure for the program's exit status.
class ExportWindow : public QWidget {
public:
    // The program's arguments after its name; only the first is used.
    explicit ExportWindow(const QStringList& arguments, QWidget* parent = nullptr);

    void onShow();
    // What the program ends with: 0 once the dialog ran and closed, 1 after a failure was shown.
    int ExitStatus() const { return exitStatus_; }

    QLabel* titleLabel;
    CircleShape* leftLargeCircle;
    CircleShape* leftMediumCircle;
    CircleShape* leftSmallCircle;
    CircleShape* rightLargeCircle;
    CircleShape* rightMediumCircle;
    CircleShape* rightSmallCircle;
    Table table;
    ExportLauncher exportLauncher;
    // Runs the dialog; tests put a recorder here.
    std::function<void(ExportLauncher&)> ExecuteDialog = [](ExportLauncher& dialog) { dialog.Execute(); };

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList arguments_;
    bool shown_ = false;
    int exitStatus_ = 0;
    std::unique_ptr<ExportLock> lock_;
};

} // namespace kestrum
