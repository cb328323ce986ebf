#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace kestrum::testing {

// Acts on the dialog once it runs modally (call it just before what opens the dialog), then closes the dialog if
// the action left it open, so the test goes on.
inline void WhileModal(QDialog* dialog, std::function<void()> act)
{
    QTimer::singleShot(0, dialog, [dialog, act = std::move(act)] {
        act();
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Picks a name in an employee list as the user does.
inline void Pick(QComboBox* list, const QString& name)
{
    const int index = list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << name.toStdString();
    list->setCurrentIndex(index);
    Q_EMIT list->textActivated(name);
}

// Gives the list the keyboard, as a click in it does: its window shown and active, the list focused.
inline void FocusList(QComboBox* list)
{
    list->window()->show();
    list->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->window()));
    list->setFocus(Qt::MouseFocusReason);
}

// Types a name key by key into an editable list with the focus, as the user does, and presses Enter.
inline void TypeName(QComboBox* list, const QString& name)
{
    FocusList(list);
    list->setCurrentIndex(-1);
    list->lineEdit()->clear();
    QTest::keyClicks(list, name);
    QTest::keyClick(list, Qt::Key_Return);
}

} // namespace kestrum::testing
