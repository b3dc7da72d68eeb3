#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace zorvex::test {

// Acts on the modal box as soon as its loop runs.
inline void whenModal(std::function<void(QWidget* box)> act)
{
    QTimer::singleShot(0, qApp, [act] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr) << "no modal box is showing";
        act(box);
    });
}

// Closes whatever modal box is still open after a while, so that a failing test fails instead of
// waiting forever.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int milliseconds = 10000)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            while (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a modal box was left open";
                box->done(0);
            }
        });
        timer_.start(milliseconds);
    }

private:
    QTimer timer_;
};

} // namespace zorvex::test
