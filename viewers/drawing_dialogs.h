#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_up_down.h"
#include "viewers/dxf_viewer_base.h"

class QLabel;
class QTableWidget;

namespace zorvex {

class TKroLEADImage;

// The small dialogs around loading and viewing a drawing: rotation entry, missing file, page
// choice, how far a new drawing location applies, and a CAD drawing's external references.

// Rotation in hundredths of a degree, entered as a number or stepped with three digit buttons.
class TdlgAdvRotate : public TdlgAdvBaseNP {
    Q_OBJECT
public:
    explicit TdlgAdvRotate(QWidget* AOwner = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    TKroAdvEdit* numRotate = nullptr;
    TKroAdvUpDown* udUnits = nullptr;
    TKroAdvUpDown* udTenths = nullptr;
    TKroAdvUpDown* udHundredths = nullptr;

    // The number in the edit times 100, truncated toward zero; 0 when it holds no number.
    int Rotation() const;
    // Whether the edit holds a number.
    bool RotationValid() const;
    void accept() override;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void digitChanging(TKroAdvUpDown* Which, bool& Allow, int NewValue);
    void compose(int Units, int Tenths, int Hundredths);
};

// A drawing file is missing: Browse (1), Blank (5) or Cancel (2).
class TdlgAdvNoFile : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvNoFile(QWidget* AOwner = nullptr);

    QLabel* lblFileName = nullptr;
    QLabel* lblInstructions = nullptr;
    TKroAdvGlowButton* btnBrowse = nullptr;
    TKroAdvGlowButton* btnBlank = nullptr;

    QString FileName() const { return fileName_; }
    void SetFileName(const QString& Value);
    bool ShowBlank() const { return showBlank_; }
    void SetShowBlank(bool Value);

    void pnlButtonsResize(TSender Sender) override;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void layoutMain();
    QString fileName_;
    bool showBlank_ = false;
};

// Chooses a page of a multi-page raster file with a preview.
class TdlgAdvSelPageL : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvSelPageL(QWidget* AOwner = nullptr);
    ~TdlgAdvSelPageL() override;

    TKroLEADImage* KroLEADImage1 = nullptr;
    QLabel* lblPreviewError = nullptr;
    QLabel* lblPage = nullptr;
    TKroAdvSpinEdit* sePage = nullptr;

    QString FileName;
    int Bits = 0;
    int NumPages() const;
    void SetNumPages(int Value);
    int PageNo() const;
    // The preview of the chosen page; a failure is shown in the preview's place.
    void sePageChange();

    void pnlButtonsResize(TSender Sender) override;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    bool busy_ = false;
};

// How far a changed drawing location applies.
class TdlgAdvUpdateDrawing : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvUpdateDrawing(QWidget* AOwner = nullptr);

    TKroAdvOfficeRadioGroup* rgUpdateType = nullptr;

    bool AllDrawings() const;
    void SetAllDrawings(bool Value);
    int updateType() const;
    void SetupdateType(int Value);

protected:
    void resizeEvent(QResizeEvent* Event) override;
};

// The external references of a CAD drawing, with a copy to the clipboard.
class Tdlg_XRefs : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit Tdlg_XRefs(QWidget* AOwner = nullptr);

    QTableWidget* sgXRefs = nullptr;
    TKroAdvGlowButton* btnCopy = nullptr;

    // The caller's list, neither owned nor freed.
    const TXRefCollection* XRefCollection = nullptr;
    // The grid's rows as tab-separated text, one line per row, header first.
    QString GridText() const;
    void CopyClick();
    void FillGrid();

    void pnlButtonsResize(TSender Sender) override;
    void PosSaverRestoring(TKroSaver* Sender) override;
    void PosSaverSaving(TKroSaver* Sender) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
};

} // namespace zorvex
