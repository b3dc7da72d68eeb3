#pragma once

#include "utilities/framework/util_base.h"

class QGroupBox;
class QRadioButton;

namespace zorvex {

// Resizo: shrinks the TIFF files of a folder (images of 10000 pixels or more), brings them to 8
// bits per pixel and saves them as PNG (the first choice; one file per page), TIFF (every page in
// one file) or CMP (refused: it cannot be written here) in the target folder. The image work is
// the source dialog's raster control's.
class TfrmResize : public TfrmUtil_Base {
    Q_OBJECT
public:
    enum TargetFormat { tfCMP = 0, tfPNG = 1, tfTIFF = 2 };

    explicit TfrmResize(QWidget* parent = nullptr);

    QGroupBox* rgTarget = nullptr;
    QRadioButton* rbCMP = nullptr;
    QRadioButton* rbPNG = nullptr;
    QRadioButton* rbTIFF = nullptr;
    QWidget* pnlOperation = nullptr;
    QLineEdit* edtOperation = nullptr;

    TargetFormat Format() const;
    void SetFormat(TargetFormat value);
    // The target extension of the format chosen: ".cmp", ".png" or ".tif".
    QString TargetExtension() const;

    void BeginRun(bool ShowOperation) override;
    void PrepareFile(int Index, QString& SourcePath, QString& TargetPath) override;
    void SourceFileChosen(const QString& FileName) override;
    void DoIt() override;

    // The text of the continue prompt after "Press ".
    static QString ContinuePrompt();
    // The file page Page of PageCount goes to when the target holds one page only: TargetPath with
    // " - Page " and the number, padded so that the pages sort in order, before the extension.
    static QString PageTargetPath(const QString& TargetPath, int Page, int PageCount);

protected:
    void StyleChanged() override;

private:
    void ResizeFiles();
    // One file's work; answers false when the run is to end, with cancelled set for a cancel.
    bool resizeFile(int index, int& errors, bool& cancelled);
    // Counts an error and asks whether to go on: false ends the run.
    bool errorPrompt(const QString& text, int& errors);
    void setOperation(const QString& text);
};

} // namespace zorvex
