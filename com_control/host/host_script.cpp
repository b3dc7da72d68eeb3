/*
 * Runs a host script against the control, keeps the workbook in step with it, and answers the
 * modal windows that would otherwise block the script. Window steps are queued first; the command
 * after them calls the control, and when that opens a modal window, the driver's timer fires
 * inside the window's own loop and performs the steps there. The session's Book is the shared
 * state: a cell is made current, the control works on it, and the cell and project are read back
 * into Book and written to file. After each line, run looks for a failed call and for windows left
 * unanswered.
 */
#include "com_control/host/host_script.h"

#include "foundation/base_const.h"
#include "platform/core/exception.h"
#include "takeoff_model/drawing_entry.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/kro_screen_const.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace zorvex::host {

using namespace com;

namespace {

// Separates the lines of the texts exchanged with the control: folder lines, and a drawing's entry
// line from its annotation lines.
const QString CRLF = QStringLiteral("\r\n");

} // namespace

// Quotes count only at the start of a word: "s:a b" in quotes is one word, while s:"a b" splits
// into s:"a and b". An empty pair of quotes gives an empty word, which is how a script passes an
// empty argument.
QStringList splitWords(const QString& Line)
{
    QStringList words;
    qsizetype i = 0;
    while (i < Line.size()) {
        if (Line[i].isSpace()) {
            ++i;
            continue;
        }
        QString word;
        if (Line[i] == u'"') {
            // A quoted word keeps its spaces; \" inside it is a quote.
            for (++i; i < Line.size() && Line[i] != u'"'; ++i) {
                // Only the backslash before a quote is dropped here; other escapes stay in the
                // word for unescape, which the commands apply to the texts that may hold them.
                if (Line[i] == u'\\' && i + 1 < Line.size() && Line[i + 1] == u'"')
                    ++i;
                word += Line[i];
            }
            // Steps over the closing quote. When it is missing, the word has taken the rest of the
            // line and the outer loop ends.
            ++i;
        } else {
            for (; i < Line.size() && !Line[i].isSpace(); ++i)
                word += Line[i];
        }
        words << word;
    }
    return words;
}

// A backslash and the character after it are consumed as a pair, so two backslashes and an n give
// one backslash and an n, not a line break. An unknown escape gives the character itself, and a
// lone backslash at the end is kept.
QString unescape(const QString& Text)
{
    QString out;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'\\' && i + 1 < Text.size()) {
            const QChar c = Text[++i];
            out += c == u'r' ? QChar(u'\r') : c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c;
        } else {
            out += Text[i];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TZorvexModalDriver

TZorvexModalDriver::TZorvexModalDriver(QObject* parent)
    : QObject(parent)
{
    // The first look; each poll then arms the next one. With this object as the timer's context,
    // the looks end when the driver is destroyed.
    QTimer::singleShot(25, this, &TZorvexModalDriver::poll);
}

// Steps act in the order queued. An empty Title lets the step act on whichever window comes next;
// otherwise poll drops the step when the window it meets has another title.
void TZorvexModalDriver::queue(const QString& Description, Action Step, const QString& Title)
{
    steps_.push_back({Description, std::move(Step), Title});
}

// Like the other makers of steps, this returns a function that is run later on the window then
// showing. It returns true when it has acted; false leaves the step at the head of the queue to be
// tried again until the wait is over.
TZorvexModalDriver::Action TZorvexModalDriver::answer(int Result)
{
    return [Result](QWidget* Window) {
        // A Qt question box (a file dialog's "replace it?") reads which button was clicked, not the
        // result it closed with: the button of that result is clicked, by the results the
        // control's own boxes answer with.
        if (auto* box = qobject_cast<QMessageBox*>(Window)) {
            static const std::map<int, QMessageBox::StandardButton> buttons { { mrOk, QMessageBox::Ok },
                { mrCancel, QMessageBox::Cancel }, { mrAbort, QMessageBox::Abort }, { mrRetry, QMessageBox::Retry },
                { mrIgnore, QMessageBox::Ignore }, { mrYes, QMessageBox::Yes }, { mrNo, QMessageBox::No },
                { mrClose, QMessageBox::Close }, { mrHelp, QMessageBox::Help }, { mrNoToAll, QMessageBox::NoToAll },
                { mrYesToAll, QMessageBox::YesToAll } };
            const auto found = buttons.find(Result);
            // A result with no button in this box makes the step fail rather than close the box
            // with an answer it does not offer.
            QAbstractButton* button = found == buttons.end() ? nullptr : box->button(found->second);
            if (!button)
                return false;
            button->click();
            return true;
        }
        if (auto* dialog = qobject_cast<QDialog*>(Window)) {
            // The result becomes what the dialog's exec returns to the code that opened it.
            dialog->done(Result);
            return true;
        }
        return false;
    };
}

// Counts as acted even when the window stays open, for instance because it asks something first:
// that question is a window for the next step.
TZorvexModalDriver::Action TZorvexModalDriver::closeBox()
{
    return [](QWidget* Window) {
        Window->close();
        return true;
    };
}

TZorvexModalDriver::Action TZorvexModalDriver::click(int X, int Y)
{
    return [X, Y](QWidget* Window) {
        // X and Y are window coordinates; childAt finds the innermost visible child there, and
        // null means the point lies on the window's own surface.
        QWidget* target = Window->childAt(X, Y);
        if (!target)
            target = Window;
        // The event needs the point in the target's own coordinates: for a child whose corner is
        // at 100, 40, a click at 110, 45 becomes 10, 5.
        const QPointF local = target->mapFrom(Window, QPoint(X, Y));
        const QPointF global = Window->mapToGlobal(QPoint(X, Y));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // The released button is named, but the set of buttons still held is empty, as in a
        // release that Qt delivers itself.
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        return true;
    };
}

TZorvexModalDriver::Action TZorvexModalDriver::keys(const QString& Text)
{
    return [Text](QWidget* Window) {
        // The window's own focus widget: the application's may still be the one of the window
        // before, until this one is activated.
        QWidget* target = Window->focusWidget() ? Window->focusWidget() : Window;
        for (const QChar c : Text) {
            // Qt's codes for letters and digits equal the upper-case character, so an a is sent as
            // Key_A with the text a. Return and Escape have codes of their own and are mapped by
            // hand.
            const int key = c == u'\n' ? int(Qt::Key_Return) : c == u'\x1b' ? int(Qt::Key_Escape) : int(c.toUpper().unicode());
            const QString text = c == u'\x1b' ? QString() : QString(c);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &release);
        }
        return true;
    };
}

// Error is written when the step runs, long after it was queued, so it must point at something
// that outlives the queue; the script passes its own member.
TZorvexModalDriver::Action TZorvexModalDriver::clickDrawing(double X, double Y, QString* Error)
{
    return [X, Y, Error](QWidget* Window) {
        // Found by object name and called by method name, so the host needs no header of the
        // control's window classes.
        QObject* pointer = Window->findChild<QObject*>(QStringLiteral("ZorvexDrawingPointer"));
        if (!pointer) {
            *Error = QStringLiteral("the window %1 takes no clicks at drawing points").arg(Window->windowTitle());
            return false;
        }
        QString why;
        // A direct call, so why is filled in by the time invokeMethod returns. An empty text means
        // the click was taken; anything else is the reason it was not.
        if (!QMetaObject::invokeMethod(pointer, "clickAt", Qt::DirectConnection, Q_RETURN_ARG(QString, why),
                Q_ARG(double, X), Q_ARG(double, Y))) {
            *Error = QStringLiteral("the drawing pointer cannot be called");
            return false;
        }
        *Error = why;
        return why.isEmpty();
    };
}

TZorvexModalDriver::Action TZorvexModalDriver::trigger(const QString& Name)
{
    return [Name](QWidget* Window) {
        auto* action = Window->findChild<QAction*>(Name);
        // A disabled action counts as not acted, so the step is tried again and catches an action
        // that is enabled a little later.
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    };
}

TZorvexModalDriver::Action TZorvexModalDriver::choose(const QString& Name, const QString& Text)
{
    return [Name, Text](QWidget* Window) {
        auto* combo = Window->findChild<QComboBox*>(Name);
        // The whole entry must match, case included. A missing combo box also gives -1, so the
        // test below does not reach isEnabled on a null pointer.
        const int index = combo ? combo->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
        if (index < 0 || !combo->isEnabled())
            return false;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by a person;
        // without this, code listening for that signal would miss the choice.
        Q_EMIT combo->activated(index);
        return true;
    };
}

TZorvexModalDriver::Action TZorvexModalDriver::push(const QString& Name)
{
    return [Name](QWidget* Window) {
        auto* button = Window->findChild<QAbstractButton*>(Name);
        // The button must be visible as well, so one on a page not yet shown is not clicked behind
        // the person's back; the step waits for it.
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    };
}

TZorvexModalDriver::Action TZorvexModalDriver::type(const QString& Name, const QString& Text)
{
    return [Name, Text](QWidget* Window) {
        auto* edit = Window->findChild<QLineEdit*>(Name);
        // A spin box is typed into through its own line edit.
        if (auto* spin = edit ? nullptr : Window->findChild<QAbstractSpinBox*>(Name); spin && spin->isVisible())
            edit = spin->findChild<QLineEdit*>();
        if (!edit || !edit->isEnabled())
            return false;
        // Typed as keys, so the window hears an edit as it would from a person.
        edit->setFocus();
        // With everything selected, the first typed character replaces the old content. An empty
        // Text sends no key, so the old content then stays.
        edit->selectAll();
        for (const QChar c : Text) {
            // A line edit inserts the text an event carries, so no key code is needed for plain
            // characters.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
        return true;
    };
}

// Rows count from 0 at the top level of the list. A row that does not exist yet makes the step
// wait, which covers a list still being filled.
TZorvexModalDriver::Action TZorvexModalDriver::row(const QString& Name, int Row)
{
    return [Name, Row](QWidget* Window) {
        auto* view = Window->findChild<QAbstractItemView*>(Name);
        if (!view || !view->model() || Row < 0 || Row >= view->model()->rowCount())
            return false;
        // Selects the row as well as making it current, so code that reads either one sees the
        // same row; the row chosen before is deselected.
        view->selectionModel()->setCurrentIndex(view->model()->index(Row, 0), QItemSelectionModel::ClearAndSelect);
        return true;
    };
}

TZorvexModalDriver::Action TZorvexModalDriver::tab(const QString& Name, int Index)
{
    return [Name, Index](QWidget* Window) {
        auto* pages = Window->findChild<QTabWidget*>(Name);
        // Pages count from 0; an index outside the range fails instead of leaving the page as it
        // was without a word.
        if (!pages || Index < 0 || Index >= pages->count())
            return false;
        pages->setCurrentIndex(Index);
        return true;
    };
}

TZorvexModalDriver::Action TZorvexModalDriver::file(const QString& FileName)
{
    return [FileName](QWidget* Window) {
        auto* dialog = qobject_cast<QFileDialog*>(Window);
        if (!dialog)
            return false;
        // Only a Qt file dialog is given the name; any other window leaves the step waiting.
        dialog->selectFile(FileName);
        // selectFile leaves the name box alone while it has the focus, and whether it has it yet
        // depends on how soon the dialog was reached: the name is put into the box itself.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(FileName).absoluteFilePath());
        // accept is protected in QFileDialog, so it is called through the meta-object. A question
        // about replacing the file runs its own loop inside this call, where poll answers it with
        // the next step.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        // Acted only when the dialog took the file and closed; otherwise it is tried again.
        return !dialog->isVisible();
    };
}

// Gives title and text as one line of report, such as "Save: Replace it?", or the title alone when
// there is no text. poll relies on that to tell whether a window has a message worth recording.
QString TZorvexModalDriver::describe(const QWidget* Window)
{
    QString text = Window->property("message").toString();
    if (const auto* box = qobject_cast<const QMessageBox*>(Window))
        text = box->text();
    return text.isEmpty() ? Window->windowTitle() : Window->windowTitle() + QStringLiteral(": ") + text;
}

void TZorvexModalDriver::cancel(QWidget* Window)
{
    // Forgotten first, so that the next look treats whatever window is up as newly seen, with a
    // full wait of its own, even this one if it did not close.
    waitingOn_ = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(Window))
        dialog->reject();
    else
        Window->close();
}

bool TZorvexModalDriver::isBusyBox(const QWidget* Window)
{
    // By class name: the control's classes live in its own library.
    return Window->inherits("zorvex::TdlgAdvBusy") || Window->inherits("zorvex::TdlgBusy");
}

// One look at the active modal window. A window seen for the first time is only noted; on later
// looks the first step that fits its title is tried, and a window that nothing has answered within
// the wait is reported in unanswered and cancelled.
void TZorvexModalDriver::poll()
{
    // Armed anew before acting: an action that opens a window runs that window's loop inside
    // this call, and the next look must come from there.
    QTimer::singleShot(25, this, &TZorvexModalDriver::poll);
    QWidget* window = QApplication::activeModalWidget();
    // With no window up, the wait is reset and the queued steps stay as they are for the next
    // window.
    if (!window || !window->isVisible()) {
        waitingOn_ = nullptr;
        return;
    }
    // Wall-clock time in milliseconds, compared below with the moment this window was first noted.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (waitingOn_ != window) {
        // Seen first: acted on from the next look on, once what its showing posted has run.
        waitingOn_ = window;
        waitingSince_ = now;
        const QString text = describe(window);
        if (text != window->windowTitle())
            messages << text;
        return;
    }
    // A busy box waits for its work, not for a person: no step acts on it, and the steps wait for
    // the window after it. Only one that stays far longer than any work should is cancelled.
    const bool busy = isBusyBox(window);
    if (!busy) {
        // With a step for a window titled Replace and then an untitled ok in the queue, a window
        // titled Setup drops the first and is answered by ok. This lets a script queue an answer
        // to a question that may not come up.
        while (!steps_.empty() && !steps_.front().title.isEmpty() && steps_.front().title != window->windowTitle()) {
            if (qEnvironmentVariableIsSet("ZORVEX_HOST_TRACE"))
                std::fprintf(stderr, "%s: %s dropped\n", qPrintable(window->windowTitle()),
                    qPrintable(steps_.front().description));
            steps_.pop_front();
        }
    }
    if (!busy && !steps_.empty()) {
        // Off the queue while it acts: a window it opens is for the steps after it.
        Step step = std::move(steps_.front());
        // Taken off before the action runs: the nested looks made while the action blocks must
        // find the following step at the head.
        steps_.pop_front();
        // Title and guarded pointer are taken now because the action may close and delete the
        // window; afterwards the raw pointer may no longer be used.
        const QString title = window->windowTitle();
        const QPointer<QWidget> acted(window);
        // Compared after the action to learn whether a nested look gave up on a window in the
        // meantime.
        const qsizetype unansweredBefore = unanswered.size();
        if (step.action(window)) {
            // ZORVEX_HOST_TRACE shows which window each step answered.
            static const bool trace = qEnvironmentVariableIsSet("ZORVEX_HOST_TRACE");
            if (trace)
                std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(step.description));
            // Starts the count anew: if this window stays open for another step, it is noted again
            // on the next look and acted on at the one after.
            waitingOn_ = nullptr;
            return;
        }
        if (unanswered.size() > unansweredBefore) {
            // A window the step opened (a file dialog's "replace it?") went unanswered and was
            // cancelled: tried again, the step would only open it again, each time for a new wait.
            unanswered << title + QStringLiteral(" (") + step.description + QStringLiteral(" did not act)");
            // The guard is null when the window was deleted, and a hidden one has already closed;
            // only one still showing is cancelled.
            if (acted && acted->isVisible())
                cancel(acted);
            waitingOn_ = nullptr;
            return;
        }
        // Back at the head, so the order is kept and the same step is tried at the next look. The
        // time of first notice is left alone, so the tries share one wait.
        steps_.push_front(std::move(step));
    }
    // A busy box gets ten times the wait of an ordinary window before it is given up.
    if (now - waitingSince_ > (busy ? 10 * waitMs : waitMs)) {
        // Named with its text, so that the report says which question went unanswered.
        const QString name = QString(describe(window)).replace(u'\n', u' ');
        if (busy)
            unanswered << name + QStringLiteral(" (busy for too long)");
        else
            unanswered << (steps_.empty()
                    ? name
                    : name + QStringLiteral(" (") + steps_.front().description + QStringLiteral(" did not act)"));
        // The step that could not act goes with its window; left in the queue, it would meet the
        // next window and shift the steps behind it by one. Under a busy box the steps are kept,
        // since none was tried.
        if (!busy && !steps_.empty())
            steps_.pop_front();
        cancel(window);
    }
}

// ---------------------------------------------------------------------------------------------
// TZorvexHostSession

namespace {

// The folder of a drawing as the project's folder lines hold it.
QString drawingFolder(const QFileInfo& Drawing)
{
    // Ends in a separator because folder lines are compared whole: without it, a drawing's folder
    // would match no line and be added a second time.
    return QDir::toNativeSeparators(Drawing.absolutePath()) + u'/';
}

// PDF pages count from 1, the pages of raster files from 0.
int firstPage(const QString& Drawing)
{
    return FileKindFromExtension(Drawing) == zxft_PDF ? 1 : 0;
}

// Checked before the workbook file or the control is touched, so a mistyped path changes nothing.
// A folder of that name does not count as a drawing.
bool requireDrawings(const QStringList& Drawings, QString& Error)
{
    for (const QString& drawing : Drawings) {
        if (!QFileInfo(drawing).isFile()) {
            Error = QStringLiteral("The drawing %1 does not exist.").arg(drawing);
            return false;
        }
    }
    return true;
}

} // namespace

// The control is held by reference and must outlive the session. The file object exists from the
// start, but names no workbook until one is opened or started.
TZorvexHostSession::TZorvexHostSession(TZorvexHostControl& Control)
    : control_(Control)
    , file_(std::make_unique<TZorvexWorkbookFile>())
{
}

TZorvexHostSession::~TZorvexHostSession() = default;

// Builds the project as text first, then writes it and gives it to the control. The checks that
// can refuse the request come before the control's header is set and before Book is replaced.
bool TZorvexHostSession::newWorkbook(const QString& FileName, const QStringList& Drawings, int Dpi, QString& Error)
{
    if (!requireDrawings(Drawings, Error))
        return false;
    file_->attach(FileName);
    // Held by another host, read-only, or no file a workbook can be kept in (a device, a pipe):
    // refused before anything is written.
    if (const QString refused = file_->refusal(); !refused.isEmpty()) {
        Error = refused;
        return false;
    }
    // loadProject leaves the header of the workbook loaded last in the control; it is reset here
    // because the new project below is composed with the header read back from there.
    if (!control_.putText(QStringLiteral("DefaultHeader"), QString(), Error))
        return false;
    TKroDrawingListOS list;
    // The new drawings take the style the control gives a drawing it opens itself; the bare
    // list's zeros would paint every takeoff black, an area filled solid over the drawing.
    list.SetNewDrawingDefaults();
    QStringList entries;
    for (const QString& drawing : Drawings) {
        const QFileInfo info(drawing);
        // The entry refers to its folder by this index, so the folder is added first.
        const int path = list.AddPath(drawingFolder(info));
        list.AddDrawingEntry(info.fileName(), firstPage(drawing), Dpi, Dpi, 17000, 22000, path);
        // The drawing just added is the last one. Only the first line of its info is the entry;
        // what follows it would be annotations, which Book keeps apart.
        entries << list.getDrawingInfo(list.DrawingCount() - 1).split(CRLF).value(0);
    }
    // Empty parts are skipped so that a closing line break does not become a folder line and shift
    // the indexes.
    const QStringList paths = list.PathData().split(CRLF, Qt::SkipEmptyParts);
    Book = TZorvexWorkbook();
    Book.Project = TZorvexWorkbook::composeProject(control_.text(QStringLiteral("DefaultHeader")), paths, entries);
    // Saved before it is loaded: when the file cannot be written, the control is not given the
    // project.
    return save(Error) && loadProject(Error);
}

// Finds the drawing in the project or adds it, makes it the project's last drawing, and loads the
// result. The file is written only when that changed the project text, so opening the same
// workbook for the same drawing again leaves it untouched.
bool TZorvexHostSession::openWorkbookFor(const QString& FileName, const QString& Drawing, int Dpi, QString& Error)
{
    if (!requireDrawings({Drawing}, Error))
        return false;
    if (!QFileInfo::exists(FileName))
        return newWorkbook(FileName, {Drawing}, Dpi, Error);
    file_->attach(FileName);
    // Read into a local, so that a file that cannot be read leaves the Book already in memory
    // whole.
    TZorvexWorkbook book;
    try {
        book = file_->read();
    } catch (const Exception& e) {
        file_->detach();
        Error = e.message() + QStringLiteral(" The workbook is left as it is.");
        return false;
    }
    // The drawing is looked up by its key among the entries as they are, and a missing one is
    // appended: every line already in the project is kept as it stands.
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(book.Project, paths, drawings);
    const QFileInfo info(Drawing);
    const QString folder = drawingFolder(info);
    // The first folder line that matches is taken, upper and lower case alike; -1 means none does.
    int path = -1;
    for (int i = 0; i < paths.size() && path < 0; ++i) {
        if (paths[i].compare(folder, Qt::CaseInsensitive) == 0)
            path = i;
    }
    if (path < 0) {
        paths << folder;
        // The new folder goes to the end, since entries refer to folders by position: after two
        // lines, numbered 0 and 1, it is number 2 and the old entries still point where they did.
        path = int(paths.size()) - 1;
    }
    // The key holds the file name, the page and the folder's index, so a drawing of the same name
    // in another folder is a different one.
    const QString key = MakeDrawingEntryKey(info.fileName(), firstPage(Drawing), path);
    int index = -1;
    for (int i = 0; i < drawings.size() && index < 0; ++i) {
        if (DrawingEntryKey(drawings[i]).compare(key, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0) {
        // Read on a scratch list first, so the new drawing takes an index no drawing has.
        TKroDrawingListOS list;
        // Gives the drawing to be added its starting style, as in newWorkbook.
        list.SetNewDrawingDefaults();
        for (const QString& p : paths)
            list.LoadPathInfo(p);
        for (const QString& d : drawings)
            list.LoadDrawingInfo_V3(d);
        list.AddDrawingEntry(info.fileName(), firstPage(Drawing), Dpi, Dpi, 17000, 22000, path);
        // Only the new entry is taken from the scratch list; the old lines are not replaced by the
        // way the list would write them.
        drawings << list.getDrawingInfo(list.DrawingCount() - 1).split(CRLF).value(0);
        index = int(drawings.size()) - 1;
    }
    // The drawing the person named is the one new cells go on.
    const QString header = TZorvexWorkbook::withHeaderValue(
        TZorvexWorkbook::projectHeader(book.Project), QStringLiteral("LastDrawing"), QString::number(index));
    // Composed from the lines collected here, so an unchanged workbook yields its former text and
    // the comparison below finds nothing to save.
    const QString project = TZorvexWorkbook::composeProject(header, paths, drawings);
    // From here on this is the session's workbook, whether or not the save below succeeds.
    Book = std::move(book);
    if (project != Book.Project) {
        Book.Project = project;
        // A workbook that may not be saved (held by another host, read-only) gains the drawing
        // here only.
        if (file_->refusal().isEmpty() && !save(Error))
            return false;
    }
    return loadProject(Error);
}

// Opens a workbook as it is, without adding a drawing or writing to the file. When the read
// throws, Book is not assigned and keeps its former content.
bool TZorvexHostSession::openWorkbook(const QString& FileName, QString& Error)
{
    file_->attach(FileName);
    try {
        Book = file_->read();
    } catch (const Exception& e) {
        file_->detach();
        Error = e.message();
        return false;
    }
    return loadProject(Error);
}

// Gives the control the whole of Book in the order it needs: header and project first, then what
// is numbered by the project's drawings (annotations and reference paths), then the cells. It
// stops at the first failure, leaving the control partly loaded. storeCell also uses it to put the
// control back to the stored state.
bool TZorvexHostSession::loadProject(QString& Error)
{
    if (!control_.putText(QStringLiteral("DefaultHeader"), TZorvexWorkbook::projectHeader(Book.Project), Error))
        return false;
    if (!control_.putText(QStringLiteral("DefaultData"), Book.Project, Error))
        return false;
    // Only after DefaultData, because the annotations are handed out by drawing index and the
    // drawings come from there.
    if (!loadAnnotations(Error))
        return false;
    std::vector<VARIANT> none;
    VARIANT result;
    for (qsizetype n = 0; n < Book.References.size(); ++n) {
        // An indexed property write: the drawing's number comes first and the value last, as put
        // requires.
        std::vector<VARIANT> args {variantI4(std::int32_t(n)), variantBstr(Book.References[n])};
        const bool ok = control_.put(QStringLiteral("XRefSearchPaths"), args, Error);
        for (VARIANT& v : args)
            VariantClear(&v);
        if (!ok)
            return false;
    }
    // Without this, the cells of the workbook loaded before would stay in the control among the
    // new ones.
    if (!control_.call(QStringLiteral("ClearCells"), none, result, Error))
        return false;
    for (const auto& [ref, cell] : Book.Cells) {
        std::vector<VARIANT> args {variantBstr(ref), variantBstr(cell.Text)};
        const bool ok = control_.call(QStringLiteral("Append"), args, result, Error);
        for (VARIANT& v : args)
            VariantClear(&v);
        if (!ok)
            return false;
    }
    // The closing calls are made only when every cell went in, and ApplyDefaults only after
    // CellsLoaded succeeded.
    return control_.call(QStringLiteral("CellsLoaded"), none, result, Error)
        && control_.call(QStringLiteral("ApplyDefaults"), none, result, Error);
}

// The project text holds only each drawing's entry line, so its annotation lines are put back here
// by reading the drawing's text and writing it again with those lines behind the entry. Drawings
// without stored annotations are left alone.
bool TZorvexHostSession::loadAnnotations(QString& Error)
{
    if (Book.Annotations.isEmpty())
        return true;
    const auto textOf = [this](int Drawing, QString& Text, QString& Failure) {
        std::vector<VARIANT> index { variantI4(Drawing) };
        VARIANT text;
        if (!control_.call(QStringLiteral("DrawingInfo"), index, text, Failure))
            return false;
        Text = text.vt == VT_BSTR ? fromBSTR(text.bstrVal) : QString();
        VariantClear(&text);
        return true;
    };
    // Writes a drawing's whole text. This also makes that drawing the current one, which the
    // caller has to undo.
    const auto give = [this](int Drawing, const QString& Text, QString& Failure) {
        std::vector<VARIANT> args { variantI4(Drawing), variantBstr(Text) };
        const bool ok = control_.put(QStringLiteral("DrawingInfo"), args, Failure);
        for (VARIANT& v : args)
            VariantClear(&v);
        return ok;
    };
    std::vector<VARIANT> none;
    VARIANT count;
    if (!control_.call(QStringLiteral("DrawingCount"), none, count, Error))
        return false;
    // Remembered before the loop, whose writes move the current drawing.
    const int current = control_.text(QStringLiteral("AbsoluteDrawingIndex")).toInt();
    // Bounded by both counts, since the stored list and the control's drawings need not be equally
    // long.
    for (int n = 0; n < count.lVal && n < Book.Annotations.size(); ++n) {
        if (Book.Annotations[n].isEmpty())
            continue;
        QString text;
        // The text up to the first line break is the entry: for E, a break and old lines, the
        // result is E, a break and the stored lines. Without a break indexOf gives -1, and
        // left(-1) returns the whole text.
        if (!textOf(n, text, Error) || !give(n, text.left(text.indexOf(CRLF)) + CRLF + Book.Annotations[n], Error))
            return false;
    }
    // A drawing given its text becomes the current one: the project's own is given its text last.
    QString text;
    // Writing the former current drawing its own unchanged text makes it current again. An index
    // outside the drawings means there is none to go back to, which is no failure.
    return current < 0 || current >= count.lVal || (textOf(current, text, Error) && give(current, text, Error));
}

// Must come before any call that works on the current cell, which measure, scale, changeScale and
// openDrawing see to themselves.
bool TZorvexHostSession::selectCell(const QString& Ref, QString& Error)
{
    // The reference goes first, so that the text written next belongs to this cell and not to the
    // one current before.
    if (!control_.putText(QStringLiteral("SRC"), Ref, Error))
        return false;
    // A cell the workbook does not hold gets an empty text, so nothing of the former cell carries
    // over to it.
    const auto found = Book.Cells.find(Ref);
    return control_.putText(
        QStringLiteral("DrawingData"), found == Book.Cells.end() ? QString() : found->second.Text, Error);
}

// Returns the control's result code, or 3 when a call or the save failed. The control can answer
// with codes of its own, so a caller recognises a failure by the text in Error and not by the
// number.
int TZorvexHostSession::measure(const QString& Ref, const QString& Kind, double& Quantity, QString& Error)
{
    if (!selectCell(Ref, Error))
        return 3;
    // Passed by reference: the control writes the measured value straight into the caller's
    // Quantity.
    std::vector<VARIANT> args {variantRef(&Quantity)};
    VARIANT result;
    if (!control_.call(QStringLiteral("digitize_") + Kind, args, result, Error))
        return 3;
    const int code = result.lVal;
    // Only code 1 stores the cell; with any other code the workbook keeps what it had. A save that
    // fails turns a finished measurement into 3.
    if (code == 1 && !storeCell(Ref, Quantity, Error))
        return 3;
    return code;
}

// Lets the person set a scale, then stores the cell under it. It answers like measure, with 3 also
// standing for a failed call or save.
int TZorvexHostSession::scale(const QString& Ref, QString& Error)
{
    if (!selectCell(Ref, Error))
        return 3;
    std::vector<VARIANT> none;
    VARIANT result;
    if (!control_.call(QStringLiteral("digitize_Scale"), none, result, Error))
        return 3;
    const int code = result.lVal;
    // Codes 1 and 4 go on to be stored; every other code is handed back with the workbook
    // unchanged.
    if (code != 1 && code != 4)
        return code;
    const auto found = Book.Cells.find(Ref);
    // The quantity to fall back on: without a takeoff there is nothing to recompute, so the stored
    // number is kept, or 0 for a new cell.
    double quantity = found == Book.Cells.end() ? 0 : found->second.Quantity;
    // A measured cell's takeoff now stands at the new scale: its quantity is taken at that scale.
    if (control_.text(QStringLiteral("CellType")) != QLatin1String("None")) {
        // The scale just set is read back and applied through the control's own change of scale,
        // which returns the new quantity. The factors are read with real and not as text, so they
        // are not rounded to fifteen digits on the way.
        if (!callChangeScale(control_.text(QStringLiteral("Units")).toInt(), control_.text(QStringLiteral("Scale")),
                control_.text(QStringLiteral("ScaleY")), control_.real(QStringLiteral("Factor")),
                control_.real(QStringLiteral("Factory")), quantity, Error))
            return 3;
    }
    return storeCell(Ref, quantity, Error) ? code : 3;
}

// Sets a given scale without asking the person. True does not prove that the scale was taken: when
// the control's values afterwards differ from those asked for, nothing is stored and the call
// still counts as done.
bool TZorvexHostSession::changeScale(const QString& Ref, int Units, const QString& Scale, const QString& ScaleY,
    double Factor, double FactorY, double& Quantity, QString& Error)
{
    if (!selectCell(Ref, Error) || !callChangeScale(Units, Scale, ScaleY, Factor, FactorY, Quantity, Error))
        return false;
    // Declined (no drawing, no scale): the cell keeps its scale and the workbook its text.
    if (control_.text(QStringLiteral("Units")).toInt() != Units || control_.text(QStringLiteral("Scale")) != Scale
        || control_.real(QStringLiteral("Factor")) != Factor)
        return true;
    const auto found = Book.Cells.find(Ref);
    // The returned quantity means something only for a cell with a takeoff; an unmeasured cell
    // keeps its stored quantity, or gets 0 when it is new.
    const bool measured = control_.text(QStringLiteral("CellType")) != QLatin1String("None");
    return storeCell(Ref, measured ? Quantity : found == Book.Cells.end() ? 0 : found->second.Quantity, Error);
}

// Opened and the return value say different things: true with Opened false means the control ran
// but opened nothing, and then nothing is saved.
bool TZorvexHostSession::openDrawing(const QString& Ref, bool& Opened, QString& Error)
{
    // Set at the start, so that each early failure also leaves it false.
    Opened = false;
    if (!selectCell(Ref, Error))
        return false;
    std::vector<VARIANT> none;
    VARIANT result;
    if (!control_.call(QStringLiteral("digitize_OpenDwgFile"), none, result, Error))
        return false;
    // Anything but a Boolean true counts as not opened.
    Opened = result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE;
    VariantClear(&result);
    if (!Opened)
        return true;
    // The drawing just opened is the one the person measures on next: a cell without a takeoff
    // moves to it (a measured cell stays on its own drawing).
    if (control_.text(QStringLiteral("CellType")) == QLatin1String("None")) {
        const int opened = control_.text(QStringLiteral("AbsoluteDrawingIndex")).toInt();
        int visible = 0;
        // Turns the absolute index into one that counts visible drawings only: with drawing 1
        // hidden and drawing 3 opened, drawings 0 and 2 are counted and the visible index is 2.
        for (int n = 0; n < opened; ++n) {
            std::vector<VARIANT> index { variantI4(n) };
            VARIANT hidden;
            if (!control_.call(QStringLiteral("Hidden"), index, hidden, Error))
                return false;
            // The comparison adds 1 for a drawing that is explicitly not hidden, and 0 otherwise.
            visible += hidden.vt == VT_BOOL && hidden.boolVal == VARIANT_FALSE;
            VariantClear(&hidden);
        }
        std::vector<VARIANT> value { variantI4(visible) };
        // A negative index means no current drawing; the loop has then counted nothing, and there
        // is no drawing to move to.
        if (opened >= 0 && !control_.put(QStringLiteral("VisibleDrawingIndex"), value, Error))
            return false;
    }
    // Saved for a measured cell too: the drawing now belongs to the project even though the cell
    // does not move to it.
    return saveProject(Error);
}

// Works on the cell that is current, so selectCell must have run before. Quantity is changed only
// when the call succeeds.
bool TZorvexHostSession::callChangeScale(int Units, const QString& Scale, const QString& ScaleY, double Factor,
    double FactorY, double& Quantity, QString& Error)
{
    std::vector<VARIANT> args { variantI4(Units), variantBstr(Scale), variantBstr(ScaleY), variantR8(Factor),
        variantR8(FactorY) };
    VARIANT result;
    const bool ok = control_.call(QStringLiteral("digitize_ChangeScale"), args, result, Error);
    // The two texts were made for this call and are freed whether it worked or not.
    for (VARIANT& v : args)
        VariantClear(&v);
    if (ok)
        Quantity = result.dblVal;
    return ok;
}

// Takes the current cell's text and kind from the control and writes them with Quantity into Book,
// then saves. Ref must still be the control's current cell, or another cell's takeoff would be
// stored under it.
bool TZorvexHostSession::storeCell(const QString& Ref, double Quantity, QString& Error)
{
    // Catches infinities and NaN before Book is touched, so Book still holds the last good state
    // that the control is reset to.
    if (!std::isfinite(Quantity)) {
        Error = QStringLiteral("%1 would come to %2, a quantity no workbook can keep: the cell keeps what it had.")
                    .arg(Ref, QString::number(Quantity));
        // The control is given the workbook back, so that the takeoff or scale that came to it (on
        // the cell and on its drawing) is not saved with the next cell or the project.
        QString failure;
        // A failed reset is added to the first message, so the person learns of both.
        if (!loadProject(failure) || !selectCell(Ref, failure))
            Error += u' ' + failure;
        return false;
    }
    // Creates the cell when the workbook has none of that reference. If the save below fails, the
    // cell stays in Book, where a later save or saveAs can still keep it.
    TZorvexWorkbookCell& cell = Book.Cells[Ref];
    cell.Text = control_.text(QStringLiteral("DrawingData"));
    cell.Kind = control_.text(QStringLiteral("CellType"));
    cell.Quantity = Quantity;
    return saveProject(Error);
}

// Rebuilds the project part of Book from the control, drawing by drawing, and writes the file.
// Everything is gathered in locals first, so a call that fails halfway leaves Book as it was.
bool TZorvexHostSession::saveProject(QString& Error)
{
    std::vector<VARIANT> none;
    VARIANT count;
    if (!control_.call(QStringLiteral("DrawingCount"), none, count, Error))
        return false;
    const QString header = control_.text(QStringLiteral("DefaultHeader"));
    const QStringList paths = control_.text(QStringLiteral("PathData")).split(CRLF, Qt::SkipEmptyParts);
    QStringList entries;
    QStringList references;
    QStringList annotations;
    // One pass for each drawing adds one item to each of the three lists, so position n in them is
    // drawing n.
    for (int n = 0; n < count.lVal; ++n) {
        for (const char* name : {"DrawingInfo", "XRefSearchPaths"}) {
            std::vector<VARIANT> index {variantI4(n)};
            VARIANT text;
            if (!control_.call(QLatin1String(name), index, text, Error))
                return false;
            const QString value = text.vt == VT_BSTR ? fromBSTR(text.bstrVal) : QString();
            VariantClear(&text);
            if (QLatin1String(name) == QLatin1String("DrawingInfo")) {
                // The entry line, then the drawing's annotation lines.
                const qsizetype end = value.indexOf(CRLF);
                // Without a line break end is -1, and left(-1) gives the whole text: a drawing
                // with an entry and no annotations.
                entries << value.left(end);
                // For E, a break, A1, a break and A2, the entry is E and the annotations are A1, a
                // break and A2, the form loadAnnotations puts back behind the entry.
                annotations << (end < 0 ? QString() : value.mid(end + CRLF.size()));
            } else {
                references << value;
            }
        }
    }
    const auto allEmpty = [](const QStringList& List) {
        return std::all_of(List.begin(), List.end(), [](const QString& s) { return s.isEmpty(); });
    };
    Book.Project = TZorvexWorkbook::composeProject(header, paths, entries);
    // The list is kept whole, empty items included, because its positions are drawing numbers.
    // Only when not one item has content is it stored as no list at all.
    Book.References = allEmpty(references) ? QStringList() : references;
    Book.Annotations = allEmpty(annotations) ? QStringList() : annotations;
    return save(Error);
}

// The one place where the session writes to its current file; a write that throws becomes an error
// text, and Book keeps its content.
bool TZorvexHostSession::save(QString& Error)
{
    try {
        file_->write(Book);
        return true;
    } catch (const Exception& e) {
        Error = e.message();
        return false;
    }
}

bool TZorvexHostSession::saveAs(const QString& FileName, QString& Error)
{
    // The new file gets its own object, so a name that cannot be written leaves the session on the
    // workbook it had.
    auto next = std::make_unique<TZorvexWorkbookFile>();
    next->attach(FileName);
    try {
        next->write(Book);
    } catch (const Exception& e) {
        Error = e.message();
        return false;
    }
    // Only after the write has succeeded does the session move to the new file; later saves go
    // there, and the former file's object is destroyed.
    file_ = std::move(next);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TZorvexHostScript

const std::vector<TZorvexScriptCommand>& scriptCommands()
{
    // Both the help text and the check at the start of step read this table, so a new command
    // needs a row here as well as a branch in step; without the row it is refused as unknown.
    static const std::vector<TZorvexScriptCommand> commands {
        { "register", "LIBRARY", "registers the control library (needs no display)" },
        { "create", "", "creates the registered control" },
        { "invoke", "NAME [ARG...]", "calls a method or reads a property of the control by name" },
        { "put", "NAME [ARG...]", "writes a property of the control by name" },
        { "expect", "TEXT", "the last value printed must be TEXT" },
        { "expect-error", "TEXT",
            "the call just before must have failed with an error holding TEXT (without it, a failed call ends the "
            "script)" },
        { "expect-cell", "REF", "the last value printed must be the workbook's stored text of REF" },
        { "new-workbook", "FILE DRAWING [DPI [DRAWING...]]", "starts a new workbook of those drawings (DPI 200)" },
        { "workbook", "FILE [DRAWING [DPI]]",
            "opens a workbook; with a drawing, made ready for it as the demo does (started when missing)" },
        { "cell", "REF", "makes REF (Sheet1!$C$5) the current cell with its stored text" },
        { "measure", "REF KIND", "measures REF (KIND Count, ContLen, SecLen or Area) and stores the cell" },
        { "scale", "REF", "sets REF's scale (digitize_Scale); a scale set is stored with the cell and project" },
        { "change-scale", "REF UNITS SCALE SCALEY FACTOR FACTORY",
            "changes REF's scale (digitize_ChangeScale), its quantity recomputed; stored like a scale" },
        { "open", "REF",
            "opens drawings with REF current (digitize_OpenDwgFile); those opened are saved with the project" },
        { "save", "", "reads the project back from the control and saves the workbook" },
        { "cell-text", "REF", "prints the workbook's stored text of REF" },
        { "print-cell", "REF", "makes REF current, then hands its stored text to Print_Append" },
        { "answer", "N [TITLE]", "the next window (of that title) closes with result N" },
        { "ok", "", "the next window closes with OK" },
        { "cancel", "", "the next window closes with Cancel" },
        { "close", "", "closes the next window by its close box (a question it asks is answered by the next step)" },
        { "click", "X Y", "clicks the next window at X, Y" },
        { "click-drawing", "X Y", "clicks the takeoff window at drawing point X, Y" },
        { "keys", "TEXT", "types TEXT into the next window's focus widget (\\n is Return)" },
        { "action", "NAME", "triggers the next window's action of that object name" },
        { "push", "NAME", "clicks the next window's button of that object name" },
        { "choose", "NAME ENTRY", "chooses ENTRY in the next window's combo box of that object name" },
        { "type", "NAME TEXT", "types TEXT into the next window's line edit or spin box of that object name" },
        { "row", "NAME N", "makes row N current in the next window's list of that object name" },
        { "tab", "NAME N", "shows page N of the next window's tab widget of that object name" },
        { "file", "PATH",
            "answers the next file dialog with PATH (a question it asks, whether to replace the file, is answered by "
            "the next step: answer 6 TITLE)" },
        { "wait", "", "waits until every queued window step has acted" },
        { "wait-for", "FILE",
            "waits until FILE exists (ten minutes at most), holding the open workbook meanwhile: another program "
            "tells the script when to go on" },
    };
    return commands;
}

// Prints the table with one usage line and one meaning line for each command, followed by the
// rules that hold for the script as a whole.
QString scriptHelp()
{
    QString text;
    for (const TZorvexScriptCommand& c : scriptCommands()) {
        const QString usage
            = QLatin1String(c.Name) + (*c.Arguments ? QStringLiteral(" ") + QLatin1String(c.Arguments) : QString());
        text += QStringLiteral("  ") + usage + QStringLiteral("\n      ") + QLatin1String(c.Meaning) + u'\n';
    }
    return text
        + QStringLiteral(
            "\nOne command a line; '#' starts a comment. A word in double quotes keeps its blanks. A call\n"
            "that fails (invoke, put, measure, scale, change-scale, open, a save they make included)\n"
            "ends the script with exit code 1 unless the next line is expect-error; any other command\n"
            "that fails ends it. A workbook another host holds is read, but its saves are refused, as\n"
            "are those of a read-only workbook and of one changed on disk since it was read. The\n"
            "arguments of invoke and put are typed: i:7, d:2.5, b:1, s:text, and r: before one passes it\n"
            "by reference. The window steps (answer to wait) are queued before the command that shows\n"
            "the windows they act on. In texts \\r, \\n, \\t and \\\\ are a carriage return, a line\n"
            "break, a tab and a backslash.\n");
}

TZorvexHostScript::TZorvexHostScript(TZorvexHostControl& Control, TZorvexModalDriver& Driver)
    : control_(Control)
    , driver_(Driver)
    , session_(Control)
{
}

TZorvexHostScript::~TZorvexHostScript()
{
    // Clearing a by-reference VARIANT does not free what it points to, so these texts stay the
    // script's own. Freeing them here also covers a text the control replaced through the pointer.
    for (BSTR text : textRefs_)
        SysFreeString(text);
}

// Reads a typed word: i:7 is an integer by value, and r:i:7 the same passed by reference. Escapes
// are resolved after the prefix is cut off.
bool TZorvexHostScript::parseArg(const QString& Word, VARIANT& Value, QString& Error)
{
    const bool byRef = Word.startsWith(QLatin1String("r:"));
    const QString w = byRef ? Word.mid(2) : Word;
    const QString kind = w.left(2);
    const QString body = unescape(w.mid(2));
    bool ok = true;
    if (kind == QLatin1String("i:")) {
        const int v = body.toInt(&ok);
        if (byRef) {
            // The VARIANT points at the stored element, so that element must not move while the
            // call is prepared: with r:i:1 r:i:2 the second is added while the first is already
            // pointed at. The container must therefore keep its elements in place as it grows.
            intRefs_.push_back(v);
            Value = variantRef(&intRefs_.back());
        } else {
            Value = variantI4(v);
        }
    } else if (kind == QLatin1String("d:")) {
        const double v = body.toDouble(&ok);
        if (byRef) {
            realRefs_.push_back(v);
            Value = variantRef(&realRefs_.back());
        } else {
            Value = variantR8(v);
        }
    } else if (kind == QLatin1String("b:")) {
        // A Boolean word is not refused: 1 and true in any case are True, and every other text is
        // False.
        const bool v = body == QLatin1String("1") || body.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        if (byRef) {
            boolRefs_.push_back(v ? VARIANT_TRUE : VARIANT_FALSE);
            Value = variantBoolRef(&boolRefs_.back());
        } else {
            Value = variantBool(v);
        }
    } else if (kind == QLatin1String("s:")) {
        if (byRef) {
            textRefs_.push_back(toBSTR(body));
            Value = variantRef(&textRefs_.back());
        } else {
            Value = variantBstr(body);
        }
    } else {
        ok = false;
    }
    // Reached for a number that does not parse and for an unknown prefix; the caller must not use
    // Value then.
    if (!ok)
        Error = QStringLiteral("Cannot read the argument %1 (use i:, d:, b:, s:, and r: before them for by reference).")
                    .arg(Word);
    return ok;
}

void TZorvexHostScript::takeMessages()
{
    // The list is emptied as it is taken, so each message is printed once, although this runs both
    // inside step and after it. Further lines of a message are indented under its first.
    for (const QString& text : std::exchange(driver_.messages, {}))
        Output << QStringLiteral("message ") + QString(text).replace(u'\n', QStringLiteral("\n  "));
}

// Carries out one command. False with Error ends the script at once. A failed call to the control
// is instead recorded in lastFailed_, failedNow_ and lastError_ with a return of true, so that run
// can let a following expect-error examine it.
bool TZorvexHostScript::step(const QStringList& Words, QString& Error)
{
    const QString command = Words.value(0).toLower();
    const auto& known = scriptCommands();
    // Words are checked against the command table first, in lower case, so Invoke and invoke are
    // the same command.
    if (std::none_of(known.begin(), known.end(),
            [&](const TZorvexScriptCommand& c) { return command == QLatin1String(c.Name); })) {
        Error = QStringLiteral("unknown command %1 (zorvex-host --help lists them)").arg(Words.value(0));
        return false;
    }
    if (command == QLatin1String("register"))
        return TZorvexHostControl::registerLibrary(Words.value(1), Error);
    if (command == QLatin1String("create"))
        return control_.create(Error);
    if (command == QLatin1String("invoke") || command == QLatin1String("put")) {
        std::vector<VARIANT> args;
        // Words 0 and 1 are the command and the member's name; the arguments start at 2 and keep
        // the order in which they are written.
        for (int i = 2; i < Words.size(); ++i) {
            VARIANT v;
            if (!parseArg(Words[i], v, Error))
                return false;
            args.push_back(v);
        }
        VARIANT result;
        // The call may block in a modal window until the steps queued before it have answered, so
        // what follows runs after those windows have closed.
        lastFailed_ = command == QLatin1String("invoke") ? !control_.call(Words.value(1), args, result, lastError_)
                                                          : !control_.put(Words.value(1), args, lastError_);
        failedNow_ = lastFailed_;
        takeMessages();
        last_ = lastFailed_ ? QString() : variantText(result);
        Output << Words.value(1) + QStringLiteral(" → ") + (lastFailed_ ? QStringLiteral("error: ") + lastError_ : last_);
        // Printed after the call, so these lines show what the control wrote back and not what was
        // passed in.
        for (const VARIANT& v : args) {
            if (v.vt & VT_BYREF)
                Output << QStringLiteral("  by reference: ") + variantText(v);
        }
        for (VARIANT& v : args)
            VariantClear(&v);
        VariantClear(&result);
        return true;
    }
    if (command == QLatin1String("expect")) {
        // The words are joined with single blanks; a text with several blanks in a row has to be
        // quoted.
        const QString want = unescape(Words.mid(1).join(u' '));
        // After a failed call no text can match, not even an empty one, so a failure is not
        // mistaken for an empty result.
        if (lastFailed_) {
            Error = QStringLiteral("expected %1 but the call failed: %2").arg(want, lastError_);
            return false;
        }
        if (last_ != want) {
            Error = QStringLiteral("expected %1 but got %2").arg(want, last_);
            return false;
        }
        return true;
    }
    if (command == QLatin1String("expect-error")) {
        const QString want = unescape(Words.mid(1).join(u' '));
        // It is enough that the error holds the text, so a script need not repeat the whole
        // sentence.
        if (!lastFailed_ || !lastError_.contains(want)) {
            Error = QStringLiteral("expected an error with %1").arg(want);
            return false;
        }
        return true;
    }
    if (command == QLatin1String("answer")) {
        // Everything after the number is the title, so a title with blanks needs no quotes.
        // Without one, the step fits the next window whatever its title.
        driver_.queue(QStringLiteral("answer ") + Words.value(1), TZorvexModalDriver::answer(Words.value(1).toInt()),
            unescape(Words.mid(2).join(u' ')));
        return true;
    }
    if (command == QLatin1String("ok") || command == QLatin1String("cancel")) {
        driver_.queue(command, TZorvexModalDriver::answer(command == QLatin1String("ok") ? QDialog::Accepted : 2));
        return true;
    }
    if (command == QLatin1String("close")) {
        driver_.queue(command, TZorvexModalDriver::closeBox());
        return true;
    }
    if (command == QLatin1String("click")) {
        driver_.queue(QStringLiteral("click"), TZorvexModalDriver::click(Words.value(1).toInt(), Words.value(2).toInt()));
        return true;
    }
    if (command == QLatin1String("click-drawing")) {
        bool okX = false;
        bool okY = false;
        const double x = Words.value(1).toDouble(&okX);
        const double y = Words.value(2).toDouble(&okY);
        if (!okX || !okY) {
            Error = QStringLiteral("click-drawing needs a drawing point X Y");
            return false;
        }
        // The step keeps the address of pointerError_, a member, so the reason for a refused click
        // is still there when run reports the unanswered window.
        driver_.queue(QStringLiteral("click-drawing %1 %2").arg(x).arg(y),
            TZorvexModalDriver::clickDrawing(x, y, &pointerError_));
        return true;
    }
    if (command == QLatin1String("action") || command == QLatin1String("push")) {
        if (Words.size() != 2) {
            Error = QStringLiteral("%1 needs one object name").arg(command);
            return false;
        }
        driver_.queue(command + u' ' + Words[1],
            command == QLatin1String("action") ? TZorvexModalDriver::trigger(Words[1])
                                               : TZorvexModalDriver::push(Words[1]));
        return true;
    }
    if (command == QLatin1String("type")) {
        if (Words.size() < 2) {
            Error = QStringLiteral("type needs a line edit name");
            return false;
        }
        // With only a name given the text is empty, and the step then sets the focus and selects
        // the content without changing it.
        const QString text = unescape(Words.mid(2).join(u' '));
        driver_.queue(QStringLiteral("type ") + Words[1], TZorvexModalDriver::type(Words[1], text));
        return true;
    }
    if (command == QLatin1String("row") || command == QLatin1String("tab")) {
        bool ok = false;
        const int index = Words.value(2).toInt(&ok);
        // Exactly a name and a number are required; otherwise a number that does not parse would
        // silently become 0 and pick the first row or page.
        if (Words.size() != 3 || !ok) {
            Error = QStringLiteral("%1 needs an object name and an index").arg(command);
            return false;
        }
        driver_.queue(command + u' ' + Words[1] + u' ' + Words[2],
            command == QLatin1String("row") ? TZorvexModalDriver::row(Words[1], index)
                                            : TZorvexModalDriver::tab(Words[1], index));
        return true;
    }
    if (command == QLatin1String("file")) {
        driver_.queue(QStringLiteral("file ") + Words.value(1), TZorvexModalDriver::file(Words.value(1)));
        return true;
    }
    if (command == QLatin1String("choose")) {
        if (Words.size() < 3) {
            Error = QStringLiteral("choose needs a combo box name and an entry");
            return false;
        }
        const QString text = unescape(Words.mid(2).join(u' '));
        driver_.queue(QStringLiteral("choose ") + Words[1] + u' ' + text, TZorvexModalDriver::choose(Words[1], text));
        return true;
    }
    if (command == QLatin1String("wait")) {
        // Until every queued window step has acted: the modal runs they answer are over.
        QElapsedTimer waited;
        waited.start();
        // Processing events lets the driver's timer fire here. The loop also ends once a window
        // went unanswered, since the remaining steps may never find theirs, and after four times
        // the driver's wait at the latest.
        while (!driver_.idle() && driver_.unanswered.isEmpty() && waited.elapsed() < 4 * driver_.waitMs)
            QApplication::processEvents(QEventLoop::AllEvents, 25);
        // Only steps still queued are reported here; a window that was cancelled is reported by
        // run after this line.
        if (!driver_.idle()) {
            Error = QStringLiteral("window steps left undone");
            return false;
        }
        return true;
    }
    if (command == QLatin1String("wait-for")) {
        // A local loop that looks every 20 ms: windows and timers go on while the script waits.
        const QString file = Words.value(1);
        QElapsedTimer waited;
        waited.start();
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            // 600000 milliseconds are the ten minutes the message names.
            if (QFileInfo::exists(file) || waited.elapsed() > 600000)
                loop.quit();
        });
        look.start(20);
        // A file that is already there must not cost a turn of the loop. The check after the loop
        // then tells a file that arrived from time running out.
        if (!QFileInfo::exists(file))
            loop.exec();
        if (!QFileInfo::exists(file)) {
            Error = QStringLiteral("%1 did not appear within ten minutes").arg(file);
            return false;
        }
        return true;
    }
    if (command == QLatin1String("keys")) {
        driver_.queue(QStringLiteral("keys"), TZorvexModalDriver::keys(unescape(Words.mid(1).join(u' '))));
        return true;
    }
    // The resolution stands between the first drawing and the others: FILE A 200 B starts a
    // workbook of A and B, both at 200, so a second drawing cannot be given without it.
    if (command == QLatin1String("new-workbook"))
        return session_.newWorkbook(
            Words.value(1), QStringList {Words.value(2)} + Words.mid(4), Words.size() > 3 ? Words[3].toInt() : 200,
            Error);
    if (command == QLatin1String("workbook")) {
        const bool opened = Words.size() > 2
            ? session_.openWorkbookFor(Words[1], Words[2], Words.size() > 3 ? Words[3].toInt() : 200, Error)
            : session_.openWorkbook(Words.value(1), Error);
        // A workbook another host holds, or a read-only one, is read here, and every save of it
        // will be refused.
        const QString refusal = opened ? session_.saveRefusal() : QString();
        if (!refusal.isEmpty())
            Output << QStringLiteral("workbook ") + Words.value(1) + QStringLiteral(" → read-only: ") + refusal;
        return opened;
    }
    if (command == QLatin1String("cell"))
        return session_.selectCell(Words.value(1), Error);
    if (command == QLatin1String("measure")) {
        static const QStringList kinds { QStringLiteral("Count"), QStringLiteral("ContLen"), QStringLiteral("SecLen"),
            QStringLiteral("Area") };
        // An unknown kind is treated like a failed call and does not end the script by itself, so
        // expect-error can test for it. The control is not called.
        if (!kinds.contains(Words.value(2))) {
            lastFailed_ = failedNow_ = true;
            lastError_
                = QStringLiteral("measure knows no kind %1 (Count, ContLen, SecLen or Area)").arg(Words.value(2));
            last_.clear();
            Output << QStringLiteral("measure ") + Words.value(1) + QStringLiteral(" → error: ") + lastError_;
            return true;
        }
        double quantity = 0;
        // Emptied first because failure is judged below by whether there is a text: an error left
        // over from an earlier line would count as this one's.
        lastError_.clear();
        const int code = session_.measure(Words.value(1), Words.value(2), quantity, lastError_);
        takeMessages();
        // A result code is the control's answer; an error text is a call or a save that failed.
        lastFailed_ = failedNow_ = !lastError_.isEmpty();
        // Code and quantity are joined by a blank, so a stored measurement of 12.5 is checked with
        // expect 1 12.5.
        last_ = QString::number(code) + u' ' + QString::number(quantity, 'g', 15);
        Output << QStringLiteral("measure ") + Words.value(1) + QStringLiteral(" → ")
                + (lastFailed_ ? QStringLiteral("error: ") + lastError_ : last_);
        return true;
    }
    if (command == QLatin1String("scale")) {
        // Cleared for the same reason as in measure: the text, not the code, tells a failure.
        lastError_.clear();
        const int code = session_.scale(Words.value(1), lastError_);
        takeMessages();
        lastFailed_ = failedNow_ = !lastError_.isEmpty();
        last_ = QString::number(code);
        Output << QStringLiteral("scale ") + Words.value(1) + QStringLiteral(" → ")
                + (lastFailed_ ? QStringLiteral("error: ") + lastError_ : last_);
        return true;
    }
    if (command == QLatin1String("change-scale")) {
        bool okUnits = false;
        bool okFactor = false;
        bool okFactorY = false;
        const int units = Words.value(2).toInt(&okUnits);
        const double factor = Words.value(5).toDouble(&okFactor);
        const double factorY = Words.value(6).toDouble(&okFactorY);
        // Seven words counting the command, so an empty vertical scale has to be written as an
        // empty pair of quotes.
        if (Words.size() != 7 || !okUnits || !okFactor || !okFactorY) {
            Error
                = QStringLiteral("change-scale needs a cell, units, scale, vertical scale, factor and vertical factor");
            return false;
        }
        double quantity = 0;
        lastFailed_ = failedNow_ = !session_.changeScale(
            Words[1], units, unescape(Words[3]), unescape(Words[4]), factor, factorY, quantity, lastError_);
        takeMessages();
        // Only the quantity becomes the last value, and after a failure it is empty.
        last_ = lastFailed_ ? QString() : QString::number(quantity, 'g', 15);
        Output << QStringLiteral("change-scale ") + Words[1] + QStringLiteral(" → ")
                + (lastFailed_ ? QStringLiteral("error: ") + lastError_ : last_);
        return true;
    }
    if (command == QLatin1String("open")) {
        bool opened = false;
        lastFailed_ = failedNow_ = !session_.openDrawing(Words.value(1), opened, lastError_);
        takeMessages();
        // True or False says whether a drawing was opened; a person who opens none is a plain
        // False and not an error.
        last_ = lastFailed_ ? QString() : opened ? QStringLiteral("True") : QStringLiteral("False");
        Output << QStringLiteral("open ") + Words.value(1) + QStringLiteral(" → ")
                + (lastFailed_ ? QStringLiteral("error: ") + lastError_ : last_);
        return true;
    }
    if (command == QLatin1String("print-cell")) {
        // Looked up in the workbook, not in the control: what is printed is the stored text, and a
        // cell that was never stored ends the script.
        const auto found = session_.Book.Cells.find(Words.value(1));
        if (found == session_.Book.Cells.end()) {
            Error = QStringLiteral("the workbook has no cell %1").arg(Words.value(1));
            return false;
        }
        // The control appends under the current cell's reference: each cell is made current first,
        // or every cell given would replace the one before.
        if (!control_.putText(QStringLiteral("SRC"), found->first, Error))
            return false;
        std::vector<VARIANT> args {variantBstr(found->second.Text)};
        VARIANT result;
        const bool ok = control_.call(QStringLiteral("Print_Append"), args, result, Error);
        VariantClear(&args[0]);
        return ok;
    }
    if (command == QLatin1String("expect-cell")) {
        const auto found = session_.Book.Cells.find(Words.value(1));
        if (found == session_.Book.Cells.end()) {
            Error = QStringLiteral("the workbook has no cell %1").arg(Words.value(1));
            return false;
        }
        // Compares the last printed value with the stored text itself, so a long takeoff text need
        // not be written out in the script. A failed call before it does not match.
        if (lastFailed_ || last_ != found->second.Text) {
            Error = QStringLiteral("expected the stored text of %1 but got %2")
                        .arg(Words[1], lastFailed_ ? lastError_ : last_);
            return false;
        }
        return true;
    }
    if (command == QLatin1String("cell-text")) {
        const auto found = session_.Book.Cells.find(Words.value(1));
        // A cell the workbook does not hold prints as an empty text and is no failure, so a script
        // can check with expect that nothing was stored.
        last_ = found == session_.Book.Cells.end() ? QString() : found->second.Text;
        lastFailed_ = false;
        Output << QStringLiteral("cell-text ") + Words.value(1) + QStringLiteral(" → ") + last_;
        return true;
    }
    // A refused save returns false and so ends the script directly; expect-error cannot catch it,
    // unlike a save made within measure, scale or open.
    if (command == QLatin1String("save"))
        return session_.saveProject(Error);
    Error = QStringLiteral("unknown command %1").arg(Words.value(0));
    return false;
}

// Stops at the first line that fails and names it in Errors. A line passes only if the command was
// done, a failed call is expected by the next command, and no window was left unanswered.
bool TZorvexHostScript::run(const QStringList& Lines, QString& Errors)
{
    const auto significant = [](const QString& Line) {
        const QString line = Line.trimmed();
        return !line.isEmpty() && !line.startsWith(u'#');
    };
    for (qsizetype at = 0; at < Lines.size(); ++at) {
        // Blank lines and comments count too, so the number reported is the one an editor shows.
        const int number = int(at) + 1;
        if (!significant(Lines[at]))
            continue;
        const QStringList words = splitWords(Lines[at].trimmed());
        QString error;
        // Reset for each line, while lastFailed_ and last_ stay for the expect commands that
        // follow.
        failedNow_ = false;
        const bool done = step(words, error);
        takeMessages();
        if (!done) {
            Errors = QStringLiteral("line %1: %2").arg(number).arg(error);
            return false;
        }
        if (failedNow_) {
            const auto next = std::find_if(Lines.begin() + at + 1, Lines.end(), significant);
            if (next == Lines.end()
                || splitWords(next->trimmed()).value(0).compare(QLatin1String("expect-error"), Qt::CaseInsensitive)
                    != 0) {
                Errors = QStringLiteral("line %1: %2 failed: %3").arg(number).arg(words.join(u' '), lastError_);
                return false;
            }
        }
        // Checked even when the command itself reported success, because a cancelled window means
        // the call did not go the way the script planned.
        if (!driver_.unanswered.isEmpty()) {
            Errors = QStringLiteral("line %1: a window nobody answered was cancelled: %2")
                         .arg(number)
                         .arg(driver_.unanswered.join(QStringLiteral(", ")));
            // Adds why a click at a drawing point was refused, which the window's title and text
            // alone would not show.
            if (!pointerError_.isEmpty())
                Errors += QStringLiteral(" (") + pointerError_ + u')';
            return false;
        }
    }
    return true;
}

} // namespace zorvex::host
