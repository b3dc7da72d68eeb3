#pragma once

#include "com_control/host/host_dispatch.h"
#include "com_control/host/host_workbook.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

namespace zorvex::host {

// Acts on the control's modal windows for a script: each queued action waits for the next
// active modal window. A window left without an action for the wait time is cancelled and
// reported.
class TZorvexModalDriver : public QObject {
    Q_OBJECT
public:
    explicit TZorvexModalDriver(QObject* parent = nullptr);

    using Action = std::function<bool(QWidget* Window)>;
    void queue(const QString& Description, Action Step);
    bool idle() const { return steps_.empty(); }
    // Windows that nobody answered (each cancelled).
    QStringList unanswered;
    int waitMs = 10000;

    // Standard steps.
    static Action answer(int Result);
    static Action click(int X, int Y);
    static Action keys(const QString& Text);

private:
    void poll();

    struct Step {
        QString description;
        Action action;
    };
    std::deque<Step> steps_;
    QTimer timer_;
    QWidget* waitingOn_ = nullptr;
    qint64 waitingSince_ = 0;
};

// The host's own part of the road: the workbook's project loaded into the control, a cell made
// current with its stored text, a measuring command, and the result stored in the workbook.
class TZorvexHostSession {
public:
    explicit TZorvexHostSession(TZorvexHostControl& Control)
        : control_(Control)
    {
    }

    TZorvexWorkbook Book;
    QString BookFile;

    // A new workbook whose part-2 block names Drawing (one page), written with the model's writers.
    bool newWorkbook(const QString& FileName, const QString& Drawing, int Dpi, QString& Error);
    bool openWorkbook(const QString& FileName, QString& Error);
    // Project into the control: header, project data, then every cell appended.
    bool loadProject(QString& Error);
    bool selectCell(const QString& Ref, QString& Error);
    // Count, ContLen, SecLen or Area on the current cell; the control's result code.
    int measure(const QString& Ref, const QString& Kind, double& Quantity, QString& Error);
    bool save(QString& Error);
    // Reads the project from the control (header, folder table, every drawing's entry and search
    // paths) into the workbook, then saves it.
    bool saveProject(QString& Error);

private:
    TZorvexHostControl& control_;
};

// Runs a script; false with the failing line reported on Errors.
class TZorvexHostScript {
public:
    TZorvexHostScript(TZorvexHostControl& Control, TZorvexModalDriver& Driver);
    ~TZorvexHostScript();
    TZorvexHostScript(const TZorvexHostScript&) = delete;
    TZorvexHostScript& operator=(const TZorvexHostScript&) = delete;
    bool run(const QStringList& Lines, QString& Errors);
    // The last value printed, for "expect".
    const QString& last() const { return last_; }
    QStringList Output;

private:
    bool step(const QStringList& Words, QString& Error);
    bool parseArg(const QString& Word, com::VARIANT& Value, QString& Error);

    TZorvexHostControl& control_;
    TZorvexModalDriver& driver_;
    TZorvexHostSession session_;
    QString last_;
    QString lastError_;
    bool lastFailed_ = false;
    std::deque<double> realRefs_;
    std::deque<std::int32_t> intRefs_;
    std::deque<com::BSTR> textRefs_;
    std::deque<com::VARIANT_BOOL> boolRefs_;
};

// "\r", "\n", "\t" and "\\" in script texts.
QString unescape(const QString& Text);

} // namespace zorvex::host
