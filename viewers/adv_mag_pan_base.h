#pragma once

#include "foundation/adv_base_dialog.h"

#include <QPointer>

class QLabel;
class QSlider;
class QTimer;

namespace zorvex {

// The floating tool window shared by the magnifier and the pan window: a zoom track bar, a resize
// timer, the size kept between showings, and a signal to the owner when the user closes it (never
// when the program does).
class TfrmAdvMagPan_Base : public TdlgAdvBaseNP {
    Q_OBJECT
public:
    explicit TfrmAdvMagPan_Base(QWidget* parent = nullptr);
    ~TfrmAdvMagPan_Base() override;

    QWidget* Panel1;
    QLabel* Label1;
    QSlider* TrackBar1;
    QTimer* timResize;

    bool Busy = false;
    bool ProgramClose = false;
    bool HaveShown() const { return haveShown_; }
    bool AllowCloseButton() const { return allowCloseButton_; }
    // With a close button the title bar has its system menu; without, no border icons.
    void SetAllowCloseButton(bool value);
    QObject* MessageHandle() const { return messageHandle_; }
    void SetMessageHandle(QObject* value) { messageHandle_ = value; }
    // Reads give the current size; writes set the size the next showing takes (-1: none).
    int SavedWidth() const { return width(); }
    void SetSavedWidth(int value) { savedWidth_ = value; }
    int SavedHeight() const { return height(); }
    void SetSavedHeight(int value) { savedHeight_ = value; }
    int KeptWidth() const { return savedWidth_; }
    int KeptHeight() const { return savedHeight_; }
    bool ShowTrackBar() const;
    void SetShowTrackBar(bool value);

    void Panel1Resize();
    void afsDialogChange(TAdvFormStyler* Sender) override;
    // Closing from the title bar or with Escape is the user's close.
    void reject() override;

Q_SIGNALS:
    // The user closed the window.
    void UserClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void LayoutPanels() override;
    // Descendants redraw here, a second after the last resize.
    virtual void timResizeTimer();

private:
    bool haveShown_ = false;
    bool allowCloseButton_ = false;
    bool closing_ = false;
    QPointer<QObject> messageHandle_;
    int savedWidth_ = -1;
    int savedHeight_ = -1;
};

// Creates, shows, hides and closes one magnifier or pan window for its owner viewer; the form
// exists only while shown. Descendants make their form in ShowWindow (then call this class's) and
// close and free it in HideWindow (after this class's).
class TKroAdvMagPan_Base : public QObject, public TKroAdvBaseDlgNP {
    Q_OBJECT
public:
    explicit TKroAdvMagPan_Base(QWidget* owner = nullptr);
    ~TKroAdvMagPan_Base() override;

    virtual void ShowWindow();
    virtual void HideWindow();
    void InitDialog() override;

    TfrmAdvMagPan_Base* PanWindow() const;
    bool Visible() const { return Form() != nullptr; }
    void SetVisible(bool value);
    // Keeps the window's size for the next showing and closes it without telling the owner.
    void CloseWindow();
    void Restore();
    void Minimize();
    int SavedWidth() const;
    int SavedHeight() const;
    // The size the next showing takes.
    void SetSavedWidth(int value);
    void SetSavedHeight(int value);
    bool HaveShown() const;
    bool AllowCloseButton() const { return allowCloseButton_; }
    void SetAllowCloseButton(bool value);
    QObject* MessageHandle() const { return messageHandle_; }
    void SetMessageHandle(QObject* value);

Q_SIGNALS:
    // The user closed the window; the owner decides what follows.
    void UserClosed();

protected:
    void SetPanForm(std::unique_ptr<TfrmAdvMagPan_Base> form);

private:
    int savedWidth_ = -1;
    int savedHeight_ = -1;
    bool allowCloseButton_ = false;
    QPointer<QObject> messageHandle_;
};

} // namespace zorvex
