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

const QByteArray annFile =
    "Ann  Lee\r\n1234\r\n\r\n\r\n\r\n\r\n10.00\r\n\r\no170012142026\r\n--\r\n\r\n\r\nOFF\r\n000\r\n"
    "000\r\n15.00\r\ni080012142026\r\no170012142026\r\n";

using RecordForms = EmployeesTest;

} // namespace

TEST_F(RecordForms, RemoveTakesTheChosenRecordOnly)
{
    TForm3 form(main);
    form.show();
    form.Button1->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Please select an employee to remove!"});
    form.reject();

    add("Jo  Smithers", "1111");
    const qint64 smith = add("Jo  Smith", "2222", "i080012142026\r\n");
    add("Al  Zed", "3333");
    form.show();
    EXPECT_EQ(listed(form.ComboBox1), (QStringList{"Jo  Smithers", "Jo  Smith", "Al  Zed"})) << "table order";
    EXPECT_EQ(form.ComboBox1->currentText(), "");
    choose(form.ComboBox1, "Jo  Smith");
    prompter.clear();
    prompter.answerNext(Prompter::Answer::No);
    form.Button1->click();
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

    prompter.answerNext(Prompter::Answer::Yes);
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(employees.GotoRecord(smith));
    EXPECT_EQ(dump().size(), 2);
    EXPECT_TRUE(dump()[0].startsWith("Jo  Smithers|1111|"));
}

TEST_F(RecordForms, SaveWritesTheChosenEmployeesFile)
{
    TForm10 form(main);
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
    EXPECT_EQ(listed(form.ComboBox1), (QStringList{"Ann  Lee", "ann  lee", "Jo  Smithers"}))
        << "sorted without regard to case, a later equal name first";

    struct Refusal {
        const char* typed;
        QString message;
    } refusals[] = {{"", "Please select an employee to save!"},
                    {"Select Employee", "Please select an employee to save!"},
                    {"Jo", "Jo was not found in database!"}};
    for (const Refusal& r : refusals) {
        prompter.clear();
        form.ComboBox1->setEditText(QLatin1String(r.typed));
        form.Button1->click();
        EXPECT_EQ(prompter.messages(), QStringList{r.message});
        EXPECT_TRUE(form.isVisible());
    }

    // Typed key by key, the beginning of a name stays what was typed: no file dialog, nothing read.
    prompter.clear();
    form.ComboBox1->lineEdit()->clear();
    FocusList(form.ComboBox1);
    QTest::keyClicks(form.ComboBox1, "Jo");
    EXPECT_EQ(form.ComboBox1->currentText(), "Jo");
    form.Button1->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Jo was not found in database!"});
    EXPECT_EQ(prompter.records().size(), 1) << "no file dialog";
    EXPECT_TRUE(form.isVisible());

    choose(form.ComboBox1, "Ann  Lee");
    prompter.clear();
    prompter.textNext(temp("ann"));
    form.Button1->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Saved successfully!"});
    EXPECT_EQ(prompter.records()[0].text, "Employee File (*.ddx)");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(readBytes(temp("ann.ddx")), annFile);
    EXPECT_EQ(QFileInfo(temp("ann.ddx")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // A cancelled file dialog closes the form and writes nothing.
    form.show();
    choose(form.ComboBox1, "Jo  Smithers");
    prompter.clear();
    form.Button1->click();
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RecordForms, ImportRefusesBadFilesAndChangesNothing)
{
    const qint64 ann = add("Ann  Lee", "1234", "i080012142026\r\no170012142026\r\n");
    TForm7 form(main);
    form.show();
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.CheckBox1->isEnabled());
    EXPECT_FALSE(form.Button1->isEnabled());

    const QString path = temp("in.ddx");
    writeBytes(path, "");
    prompter.textNext(path);
    form.Button3->click();
    EXPECT_EQ(form.Edit1->text(), path);
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_TRUE(form.CheckBox1->isEnabled());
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
        if (form.CheckBox1->isChecked() != c.merge)
            form.CheckBox1->click();
        EXPECT_EQ(form.ComboBox1->isEnabled(), c.merge);
        if (c.merge && QLatin1String(c.why) != QLatin1String("no employee chosen"))
            choose(form.ComboBox1, "Ann  Lee");
        prompter.clear();
        form.Button1->click();
        EXPECT_EQ(prompter.messages(), QStringList{c.message.contains("%1") ? c.message.arg(path) : c.message});
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(dump(), before);
    }

    // A good file merges, and the form closes.
    writeBytes(path, "Ann\r\ni080012152026\r\no170012152026\r\n");
    prompter.clear();
    form.Button1->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Import was successful!"});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(field(ann, "Data"), "i080012142026\r\no170012142026\r\ni080012152026\r\no170012152026\r\n");

    // The next showing keeps the tick but starts without a file.
    form.show();
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_EQ(form.Edit1->text(), "");
}

// An employee added in the editor punches, is saved to a file, removed, and imported back with the same card.
TEST_F(RecordForms, AddPunchSaveRemoveImport)
{
    textfile::writeLines(main.DepartmentsPath, {"Kitchen"});
    TForm2 editor(main);
    main.EmployeeEditMode = false;
    editor.show();
    for (auto [box, digit] :
         {std::pair{editor.Edit4, "4"}, {editor.Edit5, "3"}, {editor.Edit6, "2"}, {editor.Edit7, "1"}})
        box->setText(QLatin1String(digit));
    editor.Edit1->setText("Cy");
    editor.Edit49->setText("Pope");
    editor.CheckBox2->click();
    editor.Button1->click();
    ASSERT_FALSE(editor.isVisible());
    add("Cy  Poper", "9999");

    for (int hour : {8, 17, 18})
        ASSERT_TRUE(Punch(employees, "4321", QDateTime(QDate(2026, 12, 14), QTime(hour, 0))).found);
    const QString card = "i080012142026\r\no170012142026\r\ni180012142026\r\n";
    const QStringList stored = dump();
    ASSERT_TRUE(LocateByName(employees, "Cy  Pope"));
    ASSERT_EQ(employees.FieldByName("Data"), card);

    TForm10 save(main);
    save.show();
    choose(save.ComboBox1, "Cy  Pope");
    prompter.textNext(temp("cy.ddx"));
    save.Button1->click();

    TForm3 remove(main);
    remove.show();
    choose(remove.ComboBox1, "Cy  Pope");
    prompter.answerNext(Prompter::Answer::Yes);
    remove.Button1->click();
    ASSERT_FALSE(LocateByName(employees, "Cy  Pope"));
    EXPECT_TRUE(LocateByName(employees, "Cy  Poper"));

    TForm7 import(main);
    import.show();
    prompter.textNext(temp("cy.ddx"));
    import.Button3->click();
    import.CheckBox1->click();
    import.Button1->click();
    EXPECT_EQ(prompter.messages(),
              (QStringList{"Saved successfully!", TForm3::ConfirmationText("Cy  Pope"), "Import was successful!"}));
    EXPECT_EQ(dump(), (QStringList{stored[1], stored[0]})) << "the same record, now after the other one";
    ASSERT_TRUE(Punch(employees, "4321", QDateTime(QDate(2026, 12, 14), QTime(19, 0))).found);
    EXPECT_EQ(employees.FieldByName("Data"), card + "o190012142026\r\n");
}
