#pragma once

#include "com_control/host/host_dispatch.h"
#include "com_control/host/host_workbook.h"
#include "com_control/host/host_workbook_file.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace zorvex::host {

// Acts on the control's modal windows for a script: each queued action waits for the next
// active modal window that waits for a person (shown, and not a busy box) and is tried there
// until it succeeds (a window may still be loading); a window is first acted on at the look after
// the one that saw it appear. A window left without an action for the wait time, or whose action
// never succeeds, is cancelled and reported (a message box with its text); so is a busy box that
// stays ten times as long, and at once a window whose step opened a window that went unanswered.
class TZorvexModalDriver : public QObject {
    Q_OBJECT
public:
    explicit TZorvexModalDriver(QObject* parent = nullptr);

    // An action answers true when it has acted; false to be tried again.
    using Action = std::function<bool(QWidget* Window)>;
    // With a Title the step is for a window of that title only, and is dropped when another window
    // comes first.
    void queue(const QString& Description, Action Step, const QString& Title = {});
    bool idle() const { return steps_.empty(); }
    // Windows that nobody answered (each cancelled).
    QStringList unanswered;
    // The title and text of every message box shown (the control's and Qt's), as each came up.
    QStringList messages;
    int waitMs = 10000;

    // Standard steps.
    // Closes a dialog with that result; a Qt message box by its button of that modal result
    // (1 OK, 2 Cancel, 6 Yes, 7 No, ...), as the control's own boxes answer.
    static Action answer(int Result);
    // Closes the window as its close box does, so that it is asked whether it may close.
    static Action closeBox();
    static Action click(int X, int Y);
    static Action keys(const QString& Text);
    // A click at a drawing point of the takeoff window, through the pointer the control puts on it.
    static Action clickDrawing(double X, double Y, QString* Error);
    // Triggers the window's action of that object name.
    static Action trigger(const QString& Name);
    // Chooses the entry with that text in the window's combo box of that object name.
    static Action choose(const QString& Name, const QString& Text);
    // Clicks the window's button of that object name.
    static Action push(const QString& Name);
    // Puts that text into the window's line edit (or shown spin box) of that object name.
    static Action type(const QString& Name, const QString& Text);
    // Makes that row current in the window's item view of that object name.
    static Action row(const QString& Name, int Row);
    // Shows that page of the window's tab widget of that object name.
    static Action tab(const QString& Name, int Index);
    // Answers a file dialog with that file.
    static Action file(const QString& FileName);

private:
    void poll();
    // The window's title, and the text of a message box.
    static QString describe(const QWidget* Window);
    // Rejected (a dialog) or closed; the next window is looked at anew.
    void cancel(QWidget* Window);
    static bool isBusyBox(const QWidget* Window);

    struct Step {
        QString description;
        Action action;
        QString title;
    };
    std::deque<Step> steps_;
    QWidget* waitingOn_ = nullptr;
    qint64 waitingSince_ = 0;
};

// The host's own part of the road: the workbook's project loaded into the control, a cell made
// current with its stored text, a measuring command, and the result stored in the workbook.
class TZorvexHostSession {
public:
    explicit TZorvexHostSession(TZorvexHostControl& Control);
    ~TZorvexHostSession();

    TZorvexWorkbook Book;
    // The workbook's file, held while it is open.
    const QString& bookFile() const { return file_->fileName(); }
    // Empty when the workbook may be saved; otherwise why not (another host holds it, the file is
    // read-only or was changed on disk): it is open read-only.
    QString saveRefusal() const { return file_->refusal(); }

    // A new workbook whose part-2 block names the Drawings (one page each), written with the model's
    // writers.
    bool newWorkbook(const QString& FileName, const QStringList& Drawings, int Dpi, QString& Error);
    bool openWorkbook(const QString& FileName, QString& Error);
    // The workbook made ready for Drawing: a missing workbook is started new; in an existing one
    // every cell and drawing is kept, the drawing is added when the project does not name it, and
    // it becomes the drawing of new cells. A workbook that cannot be read is refused and left as it
    // is.
    bool openWorkbookFor(const QString& FileName, const QString& Drawing, int Dpi, QString& Error);
    // Project into the control: header, project data, the drawings' annotations and search paths,
    // then every cell appended.
    bool loadProject(QString& Error);
    bool selectCell(const QString& Ref, QString& Error);
    // Count, ContLen, SecLen or Area on the current cell; the control's result code.
    int measure(const QString& Ref, const QString& Kind, double& Quantity, QString& Error);
    // The scale command on Ref; the control's result code. A scale set (1 or 4) is stored at once:
    // the cell's text (a measured cell with its quantity at the new scale) and the project with
    // the drawing's entry.
    int scale(const QString& Ref, QString& Error);
    // The scale of Ref's takeoff changed to the one given, its quantity recomputed into Quantity;
    // stored like a scale. False when the call failed.
    bool changeScale(const QString& Ref, int Units, const QString& Scale, const QString& ScaleY, double Factor,
        double FactorY, double& Quantity, QString& Error);
    // digitize_OpenDwgFile with Ref current; false when it could not be called, Opened its answer.
    // The drawings opened belong to the project at once: it is saved with them. The drawing opened
    // becomes the current cell's when the cell has no takeoff yet.
    bool openDrawing(const QString& Ref, bool& Opened, QString& Error);
    // Saves the workbook unless it is refused: another host holds it, the file is read-only or was
    // changed on disk since it was read. A refused or failed save leaves the file as it is and the
    // workbook in memory.
    bool save(QString& Error);
    // Saves the workbook as FileName, which becomes its file from then on.
    bool saveAs(const QString& FileName, QString& Error);
    // Reads the project from the control (header, folder table, every drawing's entry, annotations
    // and search paths) into the workbook, then saves it.
    bool saveProject(QString& Error);

private:
    bool loadAnnotations(QString& Error);
    // Calls digitize_ChangeScale with those values; Quantity is its result.
    bool callChangeScale(int Units, const QString& Scale, const QString& ScaleY, double Factor, double FactorY,
        double& Quantity, QString& Error);
    // Ref's text, kind and quantity as the control holds them now, then the project; all saved.
    bool storeCell(const QString& Ref, double Quantity, QString& Error);

    TZorvexHostControl& control_;
    std::unique_ptr<TZorvexWorkbookFile> file_;
};

// One script command as --help lists it: its name, its arguments and what it does.
struct TZorvexScriptCommand {
    const char* Name;
    const char* Arguments;
    const char* Meaning;
};

// Every command a script knows, in the order --help lists them; a command missing here is refused.
const std::vector<TZorvexScriptCommand>& scriptCommands();

// The script commands as --help prints them: one line each, then how arguments are written.
QString scriptHelp();

// Runs a script; false with the failing line reported on Errors. The text of every message box the
// control shows is put on Output. One command a line ('#' starts a comment); the commands are those
// of scriptCommands(). Steps for the next modal windows are queued before the call that shows them.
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
    // The message boxes shown since the last look, onto Output.
    void takeMessages();
    bool parseArg(const QString& Word, com::VARIANT& Value, QString& Error);

    TZorvexHostControl& control_;
    TZorvexModalDriver& driver_;
    TZorvexHostSession session_;
    QString last_;
    QString lastError_;
    QString pointerError_;
    bool lastFailed_ = false;
    // The command just run failed: the script ends unless the next line expects the error.
    bool failedNow_ = false;
    std::deque<double> realRefs_;
    std::deque<std::int32_t> intRefs_;
    std::deque<com::BSTR> textRefs_;
    std::deque<com::VARIANT_BOOL> boolRefs_;
};

// A script line's words: separated by blanks; a word that starts with a double quote runs to the
// next one and keeps its blanks (\" inside it is a quote); other quotes are plain characters.
QStringList splitWords(const QString& Line);

// "\r", "\n", "\t" and "\\" in script texts.
QString unescape(const QString& Text);

} // namespace zorvex::host
