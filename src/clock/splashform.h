#pragma once

#include <QWidget>

class QLabel;

namespace kestrum {

// The splash shown while the program starts: a picture with a status line below it.
class SplashForm : public QWidget {
    Q_OBJECT
public:
    explicit SplashForm(QWidget* parent = nullptr);

    // Sets the status line and paints it at once, since the start-up does not return to the event loop.
    void ShowStatus(const QString& text);

    QLabel* picture;
    QLabel* statusLabel;
};

// Created by the program entry before every other form; freed at the end of the start-up.
extern SplashForm* splashForm;

} // namespace kestrum
