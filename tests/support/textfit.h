#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTextDocument>
#include <algorithm>
#include <optional>

// Finds texts a window cuts off: label, check box, radio and push button texts wider than the room their
// widget's style leaves for them at the widget's own font, wrapped labels and buttons of several lines taller
// than they are, labels whose text lies under a box, button or other text beside them, and any two texts of a
// window (labels, buttons, group box titles) drawn over each other.
namespace kestrum::testing {

namespace textfit {

// The text as a button shows it: "&" marks the shortcut, "&&" is one "&".
inline QString shownButtonText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

inline int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// A button's caption and the room its style gives it; nothing for a button without a caption or of another kind.
struct ButtonCaption {
    QAbstractButton* button;
    QRect room;
    bool push;
};
inline std::optional<ButtonCaption> buttonCaption(QWidget* widget)
{
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || button->text().isEmpty())
        return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    auto* push = qobject_cast<QPushButton*>(button);
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (!push)
        return std::nullopt;
    if (push && push->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return ButtonCaption{button, button->style()->subElementRect(contents, &option, button), push != nullptr};
}

// What does not fit in one widget: "<widget>: "<text>" needs N, has M"; empty when it fits.
inline QString clipped(QWidget* widget)
{
    const QFontMetrics metrics = widget->fontMetrics();
    const auto report = [widget](const QString& text, const char* what, int needed, int has) {
        return QStringLiteral("%1 \"%2\": %3 %4, has %5")
            .arg(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                : widget->objectName(),
                 text, QLatin1String(what))
            .arg(needed)
            .arg(has);
    };
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QString text = label->text();
        const bool rich =
            label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (text.isEmpty() || rich || label->hasScaledContents())
            return {};
        const QRect room =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->wordWrap()) {
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | label->alignment(), text);
            if (needed.width() > room.width())
                return report(text, "needs width", needed.width(), room.width());
            if (needed.height() > room.height())
                return report(text, "needs height", needed.height(), room.height());
            return {};
        }
        const int needed = widestLine(metrics, text);
        return needed > room.width() ? report(text, "needs width", needed, room.width()) : QString();
    }
    const std::optional<ButtonCaption> caption = buttonCaption(widget);
    if (!caption)
        return {};
    QAbstractButton* const button = caption->button;
    const QRect room = caption->room;
    const QString text = shownButtonText(button->text());
    const int needed = widestLine(metrics, text);
    if (needed > room.width())
        return report(text, "needs width", needed, room.width());
    if (!text.contains(u'\n'))
        return {};
    const int lines = metrics.height() * int(text.count(u'\n') + 1);
    return lines > button->height() ? report(text, "needs height", lines, button->height()) : QString();
}

// Where a label's text is drawn, in its parent's coordinates.
inline QRect textArea(const QLabel* label)
{
    const QFontMetrics metrics = label->fontMetrics();
    const QString text = label->text();
    const QSize size(widestLine(metrics, text), metrics.height() * int(text.count(u'\n') + 1));
    const QRect inside =
        QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, label->contentsRect()) &
        label->contentsRect();
    return inside.translated(label->pos());
}

// A label's text under a box, a button or the text of another label beside it.
inline QString covered(QWidget* widget)
{
    auto* label = qobject_cast<QLabel*>(widget);
    if (!label || label->text().isEmpty() || label->wordWrap() || !label->parentWidget() ||
        label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        return {};
    const QRect text = textArea(label);
    for (QWidget* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling == label || !sibling->isVisible())
            continue;
        QRect other = sibling->geometry();
        if (const auto* otherLabel = qobject_cast<QLabel*>(sibling)) {
            if (otherLabel->text().isEmpty())
                continue;
            other = textArea(otherLabel);
        } else if (!qobject_cast<QAbstractButton*>(sibling) && !sibling->inherits("QLineEdit") &&
                   !sibling->inherits("QComboBox")) {
            continue;
        }
        if (text.intersects(other))
            return QStringLiteral("\"%1\" is under %2")
                .arg(label->text(), sibling->objectName().isEmpty()
                                        ? QString::fromLatin1(sibling->metaObject()->className())
                                        : sibling->objectName());
    }
    return {};
}

// Where a label, check box, radio button, push button or group box draws its own text, in the widget's
// coordinates; empty for any other widget and for one without text.
inline QRect ownTextArea(QWidget* widget)
{
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QString text = label->text();
        if (text.isEmpty() || label->hasScaledContents())
            return {};
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        const bool rich =
            label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            QTextDocument document;
            document.setDocumentMargin(0);
            document.setDefaultFont(label->font());
            document.setHtml(text);
            if (label->wordWrap())
                document.setTextWidth(room.width());
            const QSize size(int(label->wordWrap() ? document.size().width() : document.idealWidth()),
                             int(document.size().height()));
            return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, room);
        }
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        return metrics.boundingRect(room, flags, text);
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        if (box->title().isEmpty())
            return {};
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (box->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    }
    const std::optional<ButtonCaption> caption = buttonCaption(widget);
    if (!caption)
        return {};
    const int alignment = caption->push ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return metrics.boundingRect(caption->room, alignment | Qt::TextShowMnemonic, caption->button->text());
}

// The part of a widget's text its window shows, in the window's coordinates: what the widget and each parent
// up to the window leave of it.
inline QRect shownTextArea(QWidget* widget)
{
    QRect area = ownTextArea(widget);
    for (QWidget* w = widget; !area.isEmpty() && !w->isWindow(); w = w->parentWidget())
        area = (area & w->rect()).translated(w->pos());
    return area;
}

// Each two texts of the window drawn over each other: "<text> (<widget>) overlaps <text> (<widget>)".
inline QStringList overlapping(QWidget* window)
{
    const auto name = [](QWidget* widget) {
        return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->objectName();
    };
    const auto text = [](QWidget* widget) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            return box->title();
        return shownButtonText(qobject_cast<QAbstractButton*>(widget)->text());
    };
    QList<std::pair<QWidget*, QRect>> texts;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && widget->window() == window)
            if (const QRect area = shownTextArea(widget); !area.isEmpty())
                texts.append({widget, area});
    QStringList found;
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            if (texts[i].second.intersects(texts[j].second))
                found << QStringLiteral("\"%1\" (%2) overlaps \"%3\" (%4)")
                             .arg(text(texts[i].first), name(texts[i].first), text(texts[j].first),
                                  name(texts[j].first));
    return found;
}

// Every text on the window that does not fit, each page of its notebooks in turn.
inline QStringList clippedTexts(QWidget* window)
{
    QStringList found;
    const auto walk = [&] {
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible())
                for (const QString& problem : {clipped(widget), covered(widget)})
                    if (!problem.isEmpty() && !found.contains(problem))
                        found << problem;
        for (const QString& problem : overlapping(window))
            if (!found.contains(problem))
                found << problem;
    };
    walk();
    for (QTabWidget* notebook : window->findChildren<QTabWidget*>()) {
        const int shown = notebook->currentIndex();
        for (int i = 0; i < notebook->count(); ++i) {
            notebook->setCurrentIndex(i);
            walk();
        }
        notebook->setCurrentIndex(shown);
    }
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        if (qobject_cast<QTabWidget*>(stack->parentWidget()))
            continue;
        const int shown = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            walk();
        }
        stack->setCurrentIndex(shown);
    }
    return found;
}

} // namespace textfit

// The window shown (if it was not), each page of its notebooks in turn: "<window>: <widget> ..." for each text
// that does not fit.
inline QStringList ClippedTextsShown(QWidget* window)
{
    const bool wasShown = window->isVisible();
    if (!wasShown)
        window->show();
    QCoreApplication::processEvents();
    const QString name =
        window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName();
    QStringList failures;
    for (const QString& problem : textfit::clippedTexts(window))
        failures << name + QStringLiteral(": ") + problem;
    if (!wasShown)
        window->hide();
    return failures;
}

} // namespace kestrum::testing
