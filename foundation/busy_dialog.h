#pragma once

#include "foundation/adv_base_dialog.h"
#include "platform/core/exception.h"

#include <QDialog>

#include <exception>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QTimer;

namespace zorvex {

class eNoExecuteException : public Exception {
public:
    using Exception::Exception;
};

// An hourglass whose sand runs down, turned over when it is empty.
class TBusyHourglass : public QWidget {
    Q_OBJECT
public:
    explicit TBusyHourglass(QWidget* parent = nullptr);
    int Frame() const { return frame_; }
    bool Running() const;
    static constexpr int FrameCount = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
    int frame_ = 0;
};

// What both busy boxes share: the run of the operation on the user-interface thread, the gauge,
// the status line and the Cancel row.
class TBusyBoxCore {
public:
    explicit TBusyBoxCore(QDialog* box, bool styled);

    QLabel* lblPleaseWait = nullptr;
    QLabel* lblStatus = nullptr;
    QWidget* pnlProgress = nullptr;
    QProgressBar* Gauge = nullptr;
    QWidget* CancelRow = nullptr;
    QPushButton* btnCancelRun = nullptr;
    QLabel* lblCancelling = nullptr;
    TBusyHourglass* Hourglass = nullptr;

    TNotifyEvent Handler;
    bool UseTimer = false;
    int TimerInterval = 500;
    bool ScreenCenter = true;
    bool Executing = false;
    bool CancelPressed = false;

    void Reset();
    void PostStart();
    // The start event: runs the handler, or ends the box with Abort when it cannot.
    void Start();
    void PressCancel();

    int Progress() const;
    void SetProgress(int value);
    int ProgressMax() const;
    void SetProgressMax(int value);
    bool ProgressVisible() const;
    void SetProgressVisible(bool value);
    bool CancelVisible() const { return cancelVisible_; }
    void SetCancelVisible(bool value);
    QString StatusMessage() const;
    void SetStatusMessage(const QString& value);

    std::exception_ptr TakeError() { return std::exchange(error_, nullptr); }

    static constexpr int StartEvent = 1000 + 3;

private:
    void waitForTimer();

    QDialog* box_;
    bool styled_;
    bool cancelVisible_ = true;
    std::exception_ptr error_;
};

// The styled busy box.
class TdlgAdvBusy : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvBusy(QWidget* parent = nullptr);

    TKroAdvGroupBox* AdvGroupBox1;
    TKroAdvGroupBox* AdvGroupBox2;
    TKroAdvGroupBox* AdvGroupBox3;
    TBusyBoxCore Core;

    void afsDialogChange(TAdvFormStyler* Sender) override;
    void PosSaverRestoring(TKroSaver* Sender) override;
    // Cancel and its message stay centred in the row.
    void pnlButtonsResize(TSender Sender) override;
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void LayoutPanels() override;
};

// The plain busy box of the raster viewer.
class TdlgBusy : public QDialog {
    Q_OBJECT
public:
    explicit TdlgBusy(QWidget* parent = nullptr);

    QWidget* pnlBottom;
    QWidget* pnlClient;
    TBusyBoxCore Core;

    // Centres the box on the screen, or on the application's main form.
    void PlaceBox();
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Runs a long operation inside a modal busy box. OnExecute does the work with the box as Sender,
// keeps the box alive through the progress and status setters, polls GetCancelled and ends the
// box through CloseDialog; a handler that returns without that ends it too. An exception from the
// handler ends the box with Abort (3) and reaches the caller of Execute once the box has closed.
class TAdvBusyDialog : public TKroAdvBasePanelDlgNP {
public:
    explicit TAdvBusyDialog(QWidget* owner = nullptr);
    ~TAdvBusyDialog() override;

    TNotifyEvent OnExecute;
    bool StaysOnTop = true;
    bool ScreenCenter = true;
    bool UseTimer = false;
    // The pause after each progress change while UseTimer is on, in milliseconds.
    int TimerInterval = 500;
    int Tag = 0;

    int GetProgressMax() const;
    void SetProgressMax(int value);
    int GetProgress() const;
    void SetProgress(int value);
    bool GetProgressVisible() const;
    void SetProgressVisible(bool value);
    bool GetCancelVisible() const;
    void SetCancelVisible(bool value);
    QString GetStatusMessage() const;
    void SetStatusMessage(const QString& value);
    bool GetCancelled() const;
    void SetCancelled(bool value);

    // True when the operation ended through CloseDialog (or by returning) without being cancelled
    // or aborted. A box that is showing already refuses a second run: false.
    bool Execute() override;
    void CloseDialog();
    void FocusOnDialog();

    TdlgAdvBusy* BusyForm() const { return static_cast<TdlgAdvBusy*>(Form()); }

private:
    int progressMax_ = 0;
    int progress_ = 0;
    bool progressVisible_ = false;
    bool cancelVisible_ = false;
    std::vector<std::unique_ptr<TdlgAdvBaseNP>> retired_;
};

class TBusyDialog {
public:
    explicit TBusyDialog(QWidget* owner = nullptr);
    ~TBusyDialog();
    TBusyDialog(const TBusyDialog&) = delete;
    TBusyDialog& operator=(const TBusyDialog&) = delete;

    TNotifyEvent OnExecute;
    bool StaysOnTop = true;
    bool ScreenCenter = true;
    bool UseTimer = false;
    int TimerInterval = 500;
    int Tag = 0;
    QString DialogCaption;

    int GetProgressMax() const;
    void SetProgressMax(int value);
    int GetProgress() const;
    void SetProgress(int value);
    bool GetProgressVisible() const;
    void SetProgressVisible(bool value);
    bool GetCancelVisible() const;
    void SetCancelVisible(bool value);
    QString GetStatusMessage() const;
    void SetStatusMessage(const QString& value);
    bool GetCancelled() const;
    void SetCancelled(bool value);

    bool Execute();
    void CloseDialog();
    void FocusOnDialog();

    TdlgBusy* Form() const { return form_.get(); }

private:
    int progressMax_ = 0;
    int progress_ = 0;
    bool progressVisible_ = false;
    bool cancelVisible_ = false;
    std::unique_ptr<TdlgBusy> form_;
};

} // namespace zorvex
