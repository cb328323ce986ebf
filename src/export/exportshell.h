#pragma once

#include "export/exportdialog.h"
#include "platform/table.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <functional>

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
// (shared, read-only), runs the export dialog and closes, which ends the program. A failure is shown as an error
// and leaves the form open until the user closes it.
class TForm1 : public QWidget {
public:
    // The program's arguments after its name; only the first is used.
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);

    void FormShow();

    QLabel* Label1;
    CircleShape* Shape1;
    CircleShape* Shape2;
    CircleShape* Shape3;
    CircleShape* Shape4;
    CircleShape* Shape5;
    CircleShape* Shape6;
    Table Table1;
    TVExportDialog VExportDialog1;
    // Runs the dialog; tests put a recorder here.
    std::function<void(TVExportDialog&)> ExecuteDialog = [](TVExportDialog& dialog) { dialog.Execute(); };

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList arguments_;
    bool shown_ = false;
};

} // namespace kestrum
