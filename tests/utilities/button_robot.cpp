// A person's hands for a utility program run as a child process: a Qt input plugin, loaded with
// QT_QPA_GENERIC_PLUGINS=zorvexrobot (QT_PLUGIN_PATH naming the folder above its "generic"
// folder). ZORVEX_ROBOT_STEPS holds its steps, one a line, "text shown => button": once a window
// (the modal box, while one is open) shows a label holding the text, the button of that window with
// that caption is clicked with the mouse. Each click is told on standard error. A step not reached,
// or a program still running after the last one, within 20 seconds ends the program with exit code
// 99 and the texts it was showing.

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace zorvex::test {

constexpr int PatienceMs = 20000;

struct Step {
    QString shown;
    QString button;
};

class ButtonRobot : public QObject {
public:
    explicit ButtonRobot(QList<Step> steps)
        : steps_(std::move(steps))
    {
        // Every pass of the event loop is a look, so that a window busy with its own short loops
        // (a download reporting each block) is answered while it is showing.
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [this] { look(); });
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(50);
        sinceStep_.start();
    }

private:
    static QStringList labelTexts(const QWidget* window)
    {
        QStringList texts;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        }
        return texts;
    }

    static QAbstractButton* button(const QWidget* window, const QString& caption)
    {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == caption)
                return b;
        }
        return nullptr;
    }

    QWidgetList windows() const
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return { modal };
        QWidgetList shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                shown << w;
        }
        return shown;
    }

    void look()
    {
        if (next_ < steps_.size()) {
            const Step& step = steps_[next_];
            for (QWidget* window : windows()) {
                if (!labelTexts(window).join(QLatin1Char('\n')).contains(step.shown))
                    continue;
                QPointer<QAbstractButton> target = button(window, step.button);
                if (!target)
                    continue;
                std::fprintf(stderr, "robot: %s => %s\n", qUtf8Printable(step.shown), qUtf8Printable(step.button));
                ++next_;
                sinceStep_.restart();
                // The click may open a modal loop of its own: this look must end first.
                QTimer::singleShot(0, this, [target] {
                    if (target)
                        QTest::mouseClick(target, Qt::LeftButton);
                });
                return;
            }
        }
        if (sinceStep_.elapsed() < PatienceMs)
            return;
        std::fprintf(stderr, "robot: gave up at step %d; shown:\n", int(next_) + 1);
        for (const QWidget* window : windows())
            std::fprintf(stderr, "%s\n", qUtf8Printable(labelTexts(window).join(QLatin1Char('\n'))));
        std::fflush(stderr);
        std::_Exit(99);
    }

    QList<Step> steps_;
    qsizetype next_ = 0;
    QTimer timer_;
    QElapsedTimer sinceStep_;
};

class ButtonRobotPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "button_robot.json")
public:
    QObject* create(const QString& key, const QString& /*parameters*/) override
    {
        if (key.compare(QLatin1String("zorvexrobot"), Qt::CaseInsensitive) != 0)
            return nullptr;
        QList<Step> steps;
        for (const QString& line : qEnvironmentVariable("ZORVEX_ROBOT_STEPS").split(QLatin1Char('\n'))) {
            const qsizetype arrow = line.indexOf(QLatin1String(" => "));
            if (arrow > 0)
                steps.append({ line.left(arrow), line.mid(arrow + 4) });
        }
        return new ButtonRobot(steps);
    }
};

} // namespace zorvex::test

#include "button_robot.moc"
