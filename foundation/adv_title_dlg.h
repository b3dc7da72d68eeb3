#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_label.h"

namespace zorvex {

// "Title Block Entries": the three values printed in every takeoff print's title block. Keeps
// "Use Previous Values" (default true) in its section; unchecked, the box opens with empty fields.
class TfrmAdvTitle : public TdlgAdvBaseNP {
    Q_OBJECT
public:
    explicit TfrmAdvTitle(QWidget* parent = nullptr);

    TKroAdvLabel* lblProject = nullptr;
    TKroAdvLabel* lblLocation = nullptr;
    TKroAdvLabel* lblMeasurement = nullptr;
    TKroAdvEdit* edProject = nullptr;
    TKroAdvEdit* edLocation = nullptr;
    TKroAdvEdit* edMeasurement = nullptr;
    TKroAdvOfficeCheckBox* cbUsePrevious = nullptr;
    TKroAdvOfficeCheckBox* cbOnlyNew = nullptr;
    TKroAdvGlowButton* btnHelp = nullptr;

    // OK is refused while the project or the location holds "|", which separates them in the
    // job line of a cell's takeoff text.
    void done(int r) override;

    void PosSaverRestoring(TKroSaver* Sender) override;
    void PosSaverSaving(TKroSaver* Sender) override;

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;
};

// Runs the title-block box: the owner sets the values and captions, and reads the values and
// OnlyShowNew back after OK; Cancel leaves them as they were.
class TAdvTitleDlg : public TKroAdvBaseDlgNP {
public:
    explicit TAdvTitleDlg(QWidget* owner = nullptr);

    QString Project;
    QString Location;
    QString Measurement;
    QString ProjectCaption = QStringLiteral("Project:");
    QString LocationCaption = QStringLiteral("Location:");
    QString MeasurementCaption = QStringLiteral("Measurement:");
    bool ShowHelpButton = true;
    bool OnlyShowNew = false;

    TfrmAdvTitle* Dialog() const { return static_cast<TfrmAdvTitle*>(Form()); }

    void InitDialog() override;
    int Execute_Int() override;
};

} // namespace zorvex
