// The control form's print commands and title-block dialog.
#include "com_control/zorvex_if_adv.h"

#include "com_control/zorvex_host_texts.h"
#include "foundation/adv_title_dlg.h"

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Printing

void TZorvex_IF_Adv::Print_Initiate()
{
    // The hint setting and the cell's address go in first, because PrintInitiate takes no
    // arguments.
    digitizer_->ShowHint = showHints_;
    digitizer_->SetSRC(currentCell_->CellRef);
    digitizer_->PrintInitiate();
}

void TZorvex_IF_Adv::Print_Setup()
{
    digitizer_->SetSRC(currentCell_->CellRef);
    digitizer_->PrintSetup();
}

// Data that IsZorvexCellInt does not accept is passed over without a message. The header is
// stripped before the data is appended under the current cell's address.
void TZorvex_IF_Adv::Print_Append(const QString& DwgData)
{
    try {
        if (IsZorvexCellInt(DwgData))
            digitizer_->PrintAppend(StripDrawingDataHeader(DwgData), currentCell_->CellRef);
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

// Gives 2 when no drawing is loaded, several drawings are involved or the title dialog is
// cancelled, 3 after a caught Exception, and otherwise the result of Digitize_Print.
int TZorvex_IF_Adv::digitize_Print()
{
    int r = 2;
    PushCurrentCell();
    TZorvexDigitizer& d = *digitizer_;
    d.SetSRC(currentCell_->CellRef);
    if (!d.DrawingLoaded())
        return r;
    // The digitizer's titles are replaced by the form's captions for this print only. They must be
    // in place before ExecuteTitleDialog, which shows them as its captions.
    const QString title1 = d.ReportTitle1;
    const QString title2 = d.ReportTitle2;
    const QString title3 = d.ReportTitle3;
    d.ReportTitle1 = printCaption1_;
    d.ReportTitle2 = printCaption2_;
    d.ReportTitle3 = printCaption3_;
    try {
        if (d.MultiDrawingPrint()) {
            Message(QStringLiteral("Print Error"),
                QStringLiteral("Zorvex is unable to print takeoffs from multiple drawings."), mtError, mbOKOnly);
        } else {
            int title = 1;
            ExecuteTitleDialog(title);
            if (title == 1) {
                // Scale, factor and units are put back after printing, whether it returns or
                // throws.
                const QString scale = d.Scale();
                const double factor = d.Factor();
                const int units = d.Units();
                d.SetSRC(currentCell_->CellRef);
                try {
                    r = d.Digitize_Print();
                } catch (...) {
                    d.SetScale(scale);
                    d.SetFactor(factor);
                    d.SetUnits(units);
                    throw;
                }
                d.SetScale(scale);
                d.SetFactor(factor);
                d.SetUnits(units);
            }
        }
    } catch (const Exception& e) {
        reportException(e.message());
        r = 3;
    }
    d.ReportTitle1 = title1;
    d.ReportTitle2 = title2;
    d.ReportTitle3 = title3;
    d.PrintTerminate();
    return r;
}

// Result 1 lets the print go on, 2 stops it. A dialog that is not needed counts as accepted.
void TZorvex_IF_Adv::ExecuteTitleDialog(int& Result)
{
    TZorvexDigitizer& d = *digitizer_;
    Result = 1;
    if (!showPrintTitleDialog_)
        return;
    // One filled text is enough: with a job but no location or measurement the dialog is skipped.
    if (d.OnlyShowTitleNew && (!d.Job().isEmpty() || !d.Location().isEmpty() || !d.Measurement().isEmpty()))
        return;
    TAdvTitleDlg dialog(this);
    dialog.ProjectCaption = d.ReportTitle1;
    dialog.LocationCaption = d.ReportTitle2;
    dialog.MeasurementCaption = d.ReportTitle3;
    dialog.Project = d.Job();
    dialog.Location = d.Location();
    dialog.Measurement = d.Measurement();
    dialog.OnlyShowNew = d.OnlyShowTitleNew;
    dialog.SetFormStyler(afsMain_);
    dialog.SetFont(&font_);
    dialog.HelpFile = helpFile_;
    dialog.ShowHints = showHints_;
    // Set before the dialog runs, so that any answer but OK stops the print and leaves the
    // digitizer's texts unchanged.
    Result = 2;
    // RunTitleDialog, when set, takes the place of the dialog's own execution.
    const int answer = RunTitleDialog ? RunTitleDialog(dialog) : dialog.Execute_Int();
    if (answer == mrOk) {
        Result = 1;
        d.SetJob(dialog.Project);
        d.SetLocation(dialog.Location);
        d.SetMeasurement(dialog.Measurement);
        d.OnlyShowTitleNew = dialog.OnlyShowNew;
    }
}

} // namespace zorvex
