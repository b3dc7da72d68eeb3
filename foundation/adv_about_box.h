#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_label.h"
#include "foundation/kro_get_version_info.h"

#include <QWidget>

class QPainter;

namespace zorvex {

// The product's logo, drawn for any rectangle: a drawing sheet being taken off (an area, a run of
// lengths, counts and a dimension) on a blueprint ground, with the name and "On-Screen Takeoff".
void PaintAboutLogo(QPainter& painter, const QRectF& target);
// The logo's design size at 96 pixels per inch.
QSize AboutLogoDesignSize();

// The logo picture of the about box; a double click raises OnDoubleClick.
class TKroAboutLogo : public QWidget {
    Q_OBJECT
public:
    explicit TKroAboutLogo(QWidget* parent = nullptr);
    TNotifyEvent OnDoubleClick;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// "About": the logo, the product version of the control's file and the legal-notice line in a
// framed panel.
class TKroAdvAbout_Base_Dlg : public TdlgAdvBaseNP {
    Q_OBJECT
public:
    explicit TKroAdvAbout_Base_Dlg(QWidget* parent = nullptr);

    TKroAdvGroupBox* pnlAbout = nullptr;
    TKroAboutLogo* imgLogo = nullptr;
    TKroAdvLabel* lblVersion = nullptr;
    TKroAdvLabel* lblCopyright = nullptr;

    QString ExeName;
    QString XLAName;
    // The legal-notice line: the fixed notice and the years.
    void SetCopyRight(const QString& years);

    // Fills the version texts; a file that cannot be read shows "unknown".
    virtual void ShowVersions();
    // " (64bit)" or " (32bit)": what this build is.
    static QString BuildBitness();
    // The product version of a file, or "unknown".
    static QString ProductVersionOf(const QString& fileName);
    // The file version of a file, or "unknown".
    static QString FileVersionOf(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;
    // Where the content below the legal notice begins, in the panel.
    int contentBottom() const;
};

// The about form with the versions of the host's add-in (line 1) and of the control's file
// (line 2), each a name and a value, hidden until filled.
class TVokAdvAbout_Dlg : public TKroAdvAbout_Base_Dlg {
    Q_OBJECT
public:
    explicit TVokAdvAbout_Dlg(QWidget* parent = nullptr);

    TKroAdvLabel* lblVersionName1 = nullptr;
    TKroAdvLabel* lblVersionValue1 = nullptr;
    TKroAdvLabel* lblVersionName2 = nullptr;
    TKroAdvLabel* lblVersionValue2 = nullptr;

    QString XLAVersion;

    void ShowVersions() override;

protected:
    void LayoutPanels() override;
};

// Runs the about box: ExeName is the control's own file, XLAName the host's add-in file,
// CopyRight the years of the legal notice. A double click on the logo raises OnDoubleClick (the
// owner opens its credits there).
class TKroAdvAboutBox_Base : public TKroAdvBaseDlgNP {
public:
    explicit TKroAdvAboutBox_Base(QWidget* owner = nullptr);

    QString ExeName;
    QString XLAName;
    QString CopyRight;
    TNotifyEvent OnDoubleClick;

    TKroAdvAbout_Base_Dlg* Dialog() const { return static_cast<TKroAdvAbout_Base_Dlg*>(Form()); }

    void InitDialog() override;
    // Shows the box; always true.
    bool Execute() override;

protected:
    virtual std::unique_ptr<TKroAdvAbout_Base_Dlg> CreateForm();
};

// The about box with the add-in's version text as the host gives it.
class TVokAdvAboutBox : public TKroAdvAboutBox_Base {
public:
    using TKroAdvAboutBox_Base::TKroAdvAboutBox_Base;

    QString XLAVersion;

    void InitDialog() override;

protected:
    std::unique_ptr<TKroAdvAbout_Base_Dlg> CreateForm() override;
};

} // namespace zorvex
