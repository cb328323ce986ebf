/*
 * These tests drive the remove, save and import forms and the employee editor through their
 * widgets. The scripted prompter answers questions and file dialogs, and the table and written
 * files are checked afterwards. The last test takes one employee through the whole path: added in
 * the editor, punching, saved to a file, removed and imported back with the same card.
 */
#include "clock/punch.h"
#include "employeesfixture.h"
#include "formdriving.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "records/employeeeditor.h"
#include "records/employeefile.h"
#include "records/employeetable.h"
#include "records/importemployee.h"
#include "records/removeemployee.h"
#include "records/saveemployee.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// Sets the list to the exact, case-sensitive match without emitting textActivated, unlike Pick in
// formdriving.h. A missing name fails the test.
void choose(QComboBox* list, const QString& name)
{
    const int index = list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << name.toStdString();
    list->setCurrentIndex(index);
}

QStringList listed(const QComboBox* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    return names;
}

// These are the bytes saved for the third employee below. Unset fields are empty lines, "--" is
// the SSN, "OFF" the schedule switch, the balances are "000", and OWage "15.00" is the sixteenth
// line.
const QByteArray annFile =
    "Ann  Lee\r\n1234\r\n\r\n\r\n\r\n\r\n10.00\r\n\r\no170012142026\r\n--\r\n\r\n\r\nOFF\r\n000\r\n"
    "000\r\n15.00\r\ni080012142026\r\no170012142026\r\n";

using RecordForms = EmployeesTest;

} // namespace

TEST_F(RecordForms, RemoveTakesTheChosenRecordOnly)
{
    // The form opens on an empty table, so clicking Remove with nothing chosen only shows a
    // message.
    RemoveEmployeeForm form(main);
    form.show();
    form.removeButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Please select an employee to remove!"});
    // The form is closed so that showing it again reloads the list with the records added next.
    form.reject();

    // "Jo  Smith" begins "Jo  Smithers", so removing Jo Smith must match the whole name and leave
    // Jo Smithers.
    add("Jo  Smithers", "1111");
    const qint64 smith = add("Jo  Smith", "2222", "i080012142026\r\n");
    add("Al  Zed", "3333");
    form.show();
    EXPECT_EQ(listed(form.employeeBox), (QStringList{"Jo  Smithers", "Jo  Smith", "Al  Zed"})) << "table order";
    EXPECT_EQ(form.employeeBox->currentText(), "");
    choose(form.employeeBox, "Jo  Smith");
    prompter.clear();
    // A No answer keeps the form open and all three records.
    prompter.answerNext(Prompter::Answer::No);
    form.removeButton->click();
    ASSERT_EQ(prompter.records().size(), 1);
    const ScriptedPrompter::Record& question = prompter.records()[0];
    EXPECT_EQ(question.caption, "CAUTION!");
    EXPECT_EQ(question.buttons, Prompter::Buttons::YesNo);
    EXPECT_EQ(question.icon, Prompter::Icon::None);
    EXPECT_EQ(question.text, "BEWARE: Removing an employee means you will never\nbe able to print their hours again.  "
                             "It is recommended\nthat you save their file to a disk and archive it for any future "
                             "needs.\n\nAre you sure you want to remove Jo  Smith?");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(employees.RecordCount(), 3);

    // A Yes answer closes the form and deletes only the chosen record. Jo Smithers stays first.
    prompter.answerNext(Prompter::Answer::Yes);
    form.removeButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(employees.GotoRecord(smith));
    EXPECT_EQ(dump().size(), 2);
    EXPECT_TRUE(dump()[0].startsWith("Jo  Smithers|1111|"));
}

TEST_F(RecordForms, SaveWritesTheChosenEmployeesFile)
{
    // The form is built before the records are added, and show fills the list.
    SaveEmployeeForm form(main);
    add({{"Name", "Jo  Smithers"}, {"Passcode", "1111"}});
    add({{"Name", "ann  lee"}, {"Passcode", "3333"}});
    add({{"Name", "Ann  Lee"},
         {"Passcode", "1234"},
         {"Wage", "10.00"},
         {"OWage", "15.00"},
         {"SSN", "--"},
         {"SchOn", "OFF"},
         {"Vacation", "000"},
         {"Sick", "000"},
         {"InOut", "o170012142026"},
         {"Data", "i080012142026\r\no170012142026\r\n"}});
    form.show();
    // Of the equal names "Ann  Lee" and "ann  lee", the later-added Ann comes first.
    EXPECT_EQ(listed(form.employeeBox), (QStringList{"Ann  Lee", "ann  lee", "Jo  Smithers"}))
        << "sorted without regard to case, a later equal name first";

    struct Refusal {
        const char* typed;
        QString message;
    } refusals[] = {{"", "Please select an employee to save!"},
                    {"Select Employee", "Please select an employee to save!"},
                    {"Jo", "Jo was not found in database!"}};
    // The placeholder text counts as no choice, and a name that is only a beginning of a real one
    // is not found.
    for (const Refusal& r : refusals) {
        prompter.clear();
        form.employeeBox->setEditText(QLatin1String(r.typed));
        form.saveButton->click();
        EXPECT_EQ(prompter.messages(), QStringList{r.message});
        EXPECT_TRUE(form.isVisible());
    }

    // Typed key by key, the beginning of a name stays what was typed: no file dialog, nothing read.
    prompter.clear();
    form.employeeBox->lineEdit()->clear();
    FocusList(form.employeeBox);
    QTest::keyClicks(form.employeeBox, "Jo");
    EXPECT_EQ(form.employeeBox->currentText(), "Jo");
    form.saveButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Jo was not found in database!"});
    // Only the not-found message was recorded, so no file dialog was asked for.
    EXPECT_EQ(prompter.records().size(), 1) << "no file dialog";
    EXPECT_TRUE(form.isVisible());

    choose(form.employeeBox, "Ann  Lee");
    prompter.clear();
    // The queued answer stands for the file dialog's choice. It has no extension, and the file is
    // found at ann.ddx.
    prompter.textNext(temp("ann"));
    form.saveButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Saved successfully!"});
    // The first record is the file dialog with its filter text, before the success message.
    EXPECT_EQ(prompter.records()[0].text, "Employee File (*.ddx)");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(readBytes(temp("ann.ddx")), annFile);
    // The saved file gives no read access to group or others.
    EXPECT_EQ(QFileInfo(temp("ann.ddx")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // A cancelled file dialog closes the form and writes nothing.
    form.show();
    choose(form.employeeBox, "Jo  Smithers");
    prompter.clear();
    // With no file-dialog answer queued, the form closes without a message.
    form.saveButton->click();
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RecordForms, ImportRefusesBadFilesAndChangesNothing)
{
    const qint64 ann = add("Ann  Lee", "1234", "i080012142026\r\no170012142026\r\n");
    ImportEmployeeForm form(main);
    form.show();
    // The existing-employee box starts ticked but disabled, and Import stays disabled until a file
    // is chosen.
    EXPECT_TRUE(form.alreadyExistsBox->isChecked());
    EXPECT_FALSE(form.alreadyExistsBox->isEnabled());
    EXPECT_FALSE(form.importButton->isEnabled());

    const QString path = temp("in.ddx");
    writeBytes(path, "");
    // The queued path answers the file dialog. The file box shows it, and Import and the tick box
    // become enabled.
    prompter.textNext(path);
    form.selectFileButton->click();
    EXPECT_EQ(form.fileEdit->text(), path);
    EXPECT_TRUE(form.importButton->isEnabled());
    EXPECT_TRUE(form.alreadyExistsBox->isEnabled());
    const QStringList before = dump();

    struct Case {
        const char* why;
        bool merge;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"binary", false, QByteArray("Bo\r\n\0\0", 6), QStringLiteral("Cannot import \"%1\": it is not a text file.")},
        {"cut short", false, annFile.left(40), QStringLiteral("Cannot import \"%1\": the file is cut short.")},
        {"no employee chosen", true, annFile, "Please select an employee!"},
        {"still clocked in", true, "Ann\r\ni080012152026\r\n", employeefile::Error1001},
        {"same moment", true, "Ann\r\ni080012142026\r\no090012142026\r\n", employeefile::Error1002},
        {"would not alternate", true, "Ann\r\ni090012142026\r\no100012142026\r\n", employeefile::NotAlternatingMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        writeBytes(path, c.bytes);
        // The box is clicked as a user would, only when its tick must change. The merge list is
        // enabled only while the box is ticked.
        if (form.alreadyExistsBox->isChecked() != c.merge)
            form.alreadyExistsBox->click();
        EXPECT_EQ(form.mergeIntoBox->isEnabled(), c.merge);
        // "No employee chosen" is the first merge case, so no choice is set yet; choices made by
        // later cases stay in the list.
        if (c.merge && QLatin1String(c.why) != QLatin1String("no employee chosen"))
            choose(form.mergeIntoBox, "Ann  Lee");
        prompter.clear();
        form.importButton->click();
        // Messages with a placeholder get the path filled in; the others are compared as they are.
        EXPECT_EQ(prompter.messages(), QStringList{c.message.contains("%1") ? c.message.arg(path) : c.message});
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(dump(), before);
    }

    // A good file merges, and the form closes.
    writeBytes(path, "Ann\r\ni080012152026\r\no170012152026\r\n");
    prompter.clear();
    form.importButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Import was successful!"});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(field(ann, "Data"), "i080012142026\r\no170012142026\r\ni080012152026\r\no170012152026\r\n");

    // The next showing keeps the tick but starts without a file.
    form.show();
    EXPECT_TRUE(form.alreadyExistsBox->isChecked());
    EXPECT_FALSE(form.importButton->isEnabled());
    EXPECT_EQ(form.fileEdit->text(), "");
}

// An employee added in the editor punches, is saved to a file, removed, and imported back with the same card.
TEST_F(RecordForms, AddPunchSaveRemoveImport)
{
    // The Kitchen department is written before the editor is built.
    textfile::writeLines(main.DepartmentsPath, {"Kitchen"});
    EmployeeForm editor(main);
    // With this flag off, the editor's add button creates the record and closes the editor.
    main.EmployeeEditMode = false;
    editor.show();
    // The four digit boxes make the passcode "4321".
    for (auto [box, digit] : {std::pair{editor.passcodeDigit1, "4"},
                              {editor.passcodeDigit2, "3"},
                              {editor.passcodeDigit3, "2"},
                              {editor.passcodeDigit4, "1"}})
        box->setText(QLatin1String(digit));
    // A first and last name with no middle name are stored as "Cy  Pope", two blanks apart.
    editor.firstNameEdit->setText("Cy");
    editor.lastNameEdit->setText("Pope");
    editor.scheduleOnBox->click();
    editor.addOrExitButton->click();
    ASSERT_FALSE(editor.isVisible());
    // "Cy  Poper" begins with "Cy  Pope", so later lookups must match the whole name. It also
    // becomes the record that Cy Pope later follows.
    add("Cy  Poper", "9999");

    // Punches at 08:00, 17:00 and 18:00 alternate in, out, in, which gives the card on the next
    // line.
    for (int hour : {8, 17, 18})
        ASSERT_TRUE(Punch(employees, "4321", QDateTime(QDate(2026, 12, 14), QTime(hour, 0))).found);
    const QString card = "i080012142026\r\no170012142026\r\ni180012142026\r\n";
    // The snapshot holds Cy Pope first and Cy Poper second, for comparing after the import.
    const QStringList stored = dump();
    ASSERT_TRUE(LocateByName(employees, "Cy  Pope"));
    ASSERT_EQ(employees.FieldByName("Data"), card);

    SaveEmployeeForm save(main);
    save.show();
    choose(save.employeeBox, "Cy  Pope");
    prompter.textNext(temp("cy.ddx"));
    save.saveButton->click();

    RemoveEmployeeForm remove(main);
    remove.show();
    choose(remove.employeeBox, "Cy  Pope");
    // The Yes answers the removal warning, whose text appears among the messages checked below.
    prompter.answerNext(Prompter::Answer::Yes);
    remove.removeButton->click();
    ASSERT_FALSE(LocateByName(employees, "Cy  Pope"));
    EXPECT_TRUE(LocateByName(employees, "Cy  Poper"));

    ImportEmployeeForm import(main);
    import.show();
    prompter.textNext(temp("cy.ddx"));
    import.selectFileButton->click();
    import.alreadyExistsBox->click();
    import.importButton->click();
    // The prompter saw the save message, the removal question and the import success, and nothing
    // else, so no passcode was asked: 4321 was free once Cy Pope was removed.
    EXPECT_EQ(prompter.messages(), (QStringList{"Saved successfully!", RemoveEmployeeForm::ConfirmationText("Cy  Pope"),
                                                "Import was successful!"}));
    // The imported record equals the original in every field, but now comes after Cy Poper.
    EXPECT_EQ(dump(), (QStringList{stored[1], stored[0]})) << "the same record, now after the other one";
    // The imported card ends with an in at 18:00, so a punch at 19:00 is an out and is appended.
    ASSERT_TRUE(Punch(employees, "4321", QDateTime(QDate(2026, 12, 14), QTime(19, 0))).found);
    EXPECT_EQ(employees.FieldByName("Data"), card + "o190012142026\r\n");
}
