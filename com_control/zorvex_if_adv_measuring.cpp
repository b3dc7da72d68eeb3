// The control form's measuring commands: counts, lengths and areas, scale, setup and drawing files.
#include "com_control/zorvex_if_adv.h"
#include "com_control/zorvex_if_adv_internal.h"

#include "platform/core/exception.h"
#include "takeoff_model/kro_screen_const.h"
#include "takeoff_windows/dlg_adv_scale.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Measuring, scale, setup and drawing files

bool TZorvex_IF_Adv::EnsureDrawingLoaded()
{
    // A negative DrawingIndex marks a cell without a drawing; a cell that has one passes without
    // any question.
    if (currentCell_->DrawingIndex >= 0)
        return true;
    if (Message(QStringLiteral("Load Drawing"), QStringLiteral("Please load a drawing before digitizing."),
            mtConfirmation, mbOKCancel)
        != mrOk)
        return false;
    if (!digitize_OpenDwgFile())
        return false;
    // An open that found the drawing already loaded, or opened several, made a drawing current
    // without giving it to the cell.
    if (currentCell_->DrawingIndex < 0)
        currentCell_->DrawingIndex = digitizer_->DrawingIndex();
    // The index is tested again because an open can report success while the digitizer still has
    // no current drawing. The caller then gets false instead of a cell that points nowhere.
    return currentCell_->DrawingIndex >= 0;
}

// LoadCurrentDrawing takes no index, so the cell's drawing is made current first. Callers run
// EnsureDrawingLoaded before this, which guarantees an index that is not negative.
bool TZorvex_IF_Adv::ReadCellDrawing()
{
    // Nothing is asked about a drawing that cannot be read: its refusal comes first, and alone.
    digitizer_->SetDrawingIndex(currentCell_->DrawingIndex);
    return digitizer_->LoadCurrentDrawing();
}

// Looks at the cell's own scale, not the drawing's. The text, units from 1 to 3 and a factor other
// than 0 must all be there: a cell with a scale text and units 2 but factor 0 is still asked.
// Cancelling returns false and leaves the cell as it is.
bool TZorvex_IF_Adv::EnsureScaleSet()
{
    const TKroCellInfoOS& c = *currentCell_;
    if (!c.Scale.isEmpty() && c.Units >= 1 && c.Units <= 3 && c.Factor != 0)
        return true;
    if (Message(QStringLiteral("Set Scale"), QStringLiteral("Please set scale before digitizing."), mtConfirmation,
            mbOKCancel)
        != mrOk)
        return false;
    // 1 and 4 are the two results SetDrawingScale gives for an accepted scale. With ForManager
    // false it has by then copied the scale into the cell, so nothing is left to store here.
    const int r = SetDrawingScale(false, currentCell_->DualScale, false);
    return r == 1 || r == 4;
}

// Puts the digitizer and its engine on the current cell: drawing, address, cell text, then
// settings. The digitizer's operations take no cell as an argument, so this must run before each
// of them that is to work on currentCell_.
void TZorvex_IF_Adv::PushCurrentCell()
{
    TZorvexDigitizer& d = *digitizer_;
    d.SetDrawingIndex(currentCell_->DrawingIndex);
    d.SetSRC(currentCell_->CellRef);
    // The engine passes over a cell it already names, but its cell list may no longer hold it (a
    // cell scaled without a takeoff is purged again, and the list moves to the cell before): it is
    // looked up anew, so that one cell's line and points are never taken for another's.
    TKroCellListOS* cells = d.DrawingList().celllist();
    if (cells && (cells->CellIndex() < 0 || cells->CellRef() != currentCell_->CellRef)) {
        d.Engine().ChangeSRC(currentCell_->CellRef);
        // The list is fetched again after the change of cell, so that the text below goes to the
        // list now in use.
        cells = d.DrawingList().celllist();
    }
    d.ShowHint = showHints_;
    // Without a cell list the text has nowhere to go and is skipped; the settings are still
    // applied.
    if (cells)
        cells->SetCellString(currentCell_->MakeCellInfoString(CellInfoStringVersion));
    d.Engine().ApplySettings();
}

// The way back from PushCurrentCell: the engine's cell text is unpacked into currentCell_. Both
// directions use CellInfoStringVersion and must stay on the same version. A result other than 1
// leaves the cell and the last takeoff cell untouched.
void TZorvex_IF_Adv::StoreTakeoffResult(int Result, TTabletAction Action)
{
    if (Result != 1)
        return;
    TKroDrawingListOS& list = digitizer_->DrawingList();
    if (TKroCellListOS* cells = list.celllist())
        currentCell_->ExtractFromString(CellInfoStringVersion, cells->CellString());
    // Set after the text is unpacked, so that the action of the command just finished stands,
    // whatever the text carried.
    currentCell_->TabletAction = Action;
    list.SetLastTakeoffCell(currentCell_->CellRef);
}

// The common course of the four takeoff commands; Operation is the digitizer method that takes the
// quantity. Gives 2 when the user supplies no drawing or scale, 3 when the drawing cannot be read
// or an Exception is caught, and otherwise the operation's own result. Value is written only on
// result 1.
int TZorvex_IF_Adv::measure(double& Value, TTabletAction Action, int (TZorvexDigitizer::*Operation)(double&))
{
    int r = 2;
    try {
        if (!EnsureDrawingLoaded())
            return r;
        if (!ReadCellDrawing())
            return 3;
        if (EnsureScaleSet()) {
            PushCurrentCell();
            // Taken after the push and before the operation, so that it holds the drawing as it
            // was without the new takeoff. It is what an oversized result is rolled back to.
            const QString before = digitizer_->compressDrawing();
            // The operation works on a copy that starts from the host's value. If the host passes
            // 12 and the operation makes it 30 but the drawing data exceeds the limit, the host
            // still reads 12.
            double quantity = Value;
            r = ((*digitizer_).*Operation)(quantity);
            if (r == 1) {
                // The limit is checked before anything is stored: the host, the cell and the
                // engine keep what they had.
                if (DrawingData().size() > DrawingDataLimit) {
                    // The rollback comes before the throw, and the throw skips StoreTakeoffResult,
                    // so the cell never takes the refused takeoff.
                    digitizer_->Load(before, currentCell_->CellRef);
                    throw eDwgTooLargeException();
                }
                StoreTakeoffResult(r, Action);
                Value = quantity;
            }
        }
    } catch (const Exception& e) {
        reportException(e.message(), 376);
        // r may already be 1 when something after the operation throws; without this the caller
        // would read a success.
        r = 3;
    }
    return r;
}

// The action and the digitizer method belong together: the action is what the cell is marked with
// after a takeoff, and digitize_ChangeScale later recomputes the cell under it.
int TZorvex_IF_Adv::digitize_Area(double& Area)
{
    return measure(Area, taArea, &TZorvexDigitizer::Digitize_Area);
}

int TZorvex_IF_Adv::digitize_ContLen(double& Length)
{
    return measure(Length, taContLine, &TZorvexDigitizer::Digitize_ContLength);
}

// A count takes the same course as lengths and areas, so it too asks for a scale before it starts.
int TZorvex_IF_Adv::digitize_Count(double& Count)
{
    return measure(Count, taCount, &TZorvexDigitizer::Digitize_Count);
}

int TZorvex_IF_Adv::digitize_SecLen(double& Length)
{
    return measure(Length, taSecLine, &TZorvexDigitizer::Digitize_SecLength);
}

// Lets the user set the scale of the cell's drawing. EnsureScaleSet is not called, since the scale
// is what this command makes. Unlike measure, a drawing that was not supplied gives 3 here, the
// same as one that cannot be read.
int TZorvex_IF_Adv::digitize_Scale()
{
    try {
        if (!EnsureDrawingLoaded() || !ReadCellDrawing())
            return 3;
        TKroAdvDrawListOS& engine = digitizer_->Engine();
        // The engine's takeoff is this cell's only while the engine is on this cell: another
        // cell's count must not turn a cell without takeoff into a count.
        if (digitizer_->SRC() == currentCell_->CellRef)
            currentCell_->TabletAction = engine.TabletAction();
        PushCurrentCell();
        // Given after the push, so that the engine ends up with the action settled above for this
        // cell.
        engine.SetTabletAction(TTabletAction(currentCell_->TabletAction));
        // Whether two scales are offered depends on the drawing, not on the cell, and the index is
        // checked before the list is asked about it.
        TKroDrawingListOS& list = digitizer_->DrawingList();
        const bool dual = list.validDrawing(currentCell_->DrawingIndex)
            && list.getDrawingDualScale(currentCell_->DrawingIndex);
        const int r = SetDrawingScale(false, dual, false);
        list.PurgePhantoms();
        // A cell without takeoff is purged too, and the list moves to the cell before it: the
        // engine is put back on this cell, so that its text is this cell's (its scale, no points).
        if (currentCell_->CellRef != QLatin1String("**"))
            PushCurrentCell();
        return r;
    } catch (const Exception& e) {
        reportException(e.message());
        return 3;
    }
}

// Units, Scale, Factor and Skew carry the proposal in and the answer out. They are copied back
// only on 1 or 4, so after any other result the caller still holds what it proposed.
int TZorvex_IF_Adv::RunScaleDialog(
    bool Cad, int& Units, QString& Scale, double& Factor, bool Dual, bool Horizontal, double& Skew)
{
    // Notes which kind of drawing the scale is entered for. SetDrawingScale compares it with the
    // kind of the next drawing before it proposes the last scale again.
    lastScaleType_ = Cad ? ls_CAD : ls_NotCAD;
    TZorvexScaleRequest request;
    request.Cad = Cad;
    request.HelpContext = 121;
    request.ShowHints = showHints_;
    request.Units = Units;
    request.Scale = Scale;
    request.Factor = Factor;
    request.ScaleSkew = Skew;
    request.DualScales = Dual;
    // Tells the two passes of a dual scale apart: SetDrawingScale passes true for the horizontal
    // or single scale and false for the vertical one.
    request.XScale = Horizontal;
    request.OnDigitizeScale = [this](TSender Sender) { return ScaleDlgDigitizeScale(Sender); };
    request.OnChangeUnits = [this](TSender Sender, int NewUnits) { ScaleDlgChangeUnits(Sender, NewUnits); };
    request.OnMessage = [this](const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                            int HelpContext, TMsgDlgBtn Default, int& Result,
                            TSender) { Result = Message(Caption, Text, Type, Buttons, HelpContext, Default); };
    const int r = digitizer_->RunScaleDialog(request);
    if (r == 1 || r == 4) {
        Units = request.Units;
        Scale = request.Scale;
        Factor = request.Factor;
        Skew = request.ScaleSkew;
    }
    return r;
}

// Runs while the scale dialog is open, with the dialog itself as Sender. The scale is measured on
// the drawing and written into the dialog's fields on result 1 only; a null Sender or an exception
// gives 3 and leaves the fields alone.
int TZorvex_IF_Adv::ScaleDlgDigitizeScale(TSender Sender)
{
    auto* dialog = static_cast<TdlgAdvScale_base*>(const_cast<void*>(Sender));
    if (!dialog)
        return 3;
    try {
        TZorvexDigitizer& d = *digitizer_;
        // The units now shown in the dialog go to the digitizer first, so that the measurement is
        // made in them and not in those the dialog was opened with.
        d.SetUnits(dialog->Units());
        int units = d.Units();
        QString scale;
        double factor = 0;
        double skew = 0;
        const int r = d.Digitize_Scale_N(units, scale, factor, skew);
        if (r == 1) {
            dialog->SetUnits(units);
            dialog->SetScale(scale);
            dialog->SetAutoScaleFactor(factor);
            // Only the horizontal pass of a dual scale takes the skew; in a single scale or the
            // vertical pass the dialog keeps the skew it has.
            if (dialog->DualScales() && dialog->XScale())
                dialog->SetScaleSkew(skew);
        }
        return r;
    } catch (const Exception& e) {
        reportException(e.message());
    } catch (const std::exception& e) {
        // Called from the dialog's button: nothing may leave through the event handler.
        reportException(QString::fromUtf8(e.what()));
    }
    return 3;
}

// The units are read from the dialog, not from the second argument. They reach the drawing while
// the dialog is still open, and SetDrawingScale puts the earlier ones back if the dialog is not
// accepted.
void TZorvex_IF_Adv::ScaleDlgChangeUnits(TSender Sender, int)
{
    if (const auto* dialog = static_cast<const TdlgAdvScale_base*>(Sender))
        digitizer_->SetUnits(dialog->Units());
}

int TZorvex_IF_Adv::SetDrawingScale(bool KeepSRC, bool Dual, bool ForManager)
{
    TZorvexDigitizer& d = *digitizer_;
    const int managerDrawing = ForManager ? SyncFromManager() : -1;
    // The manager scales a drawing and not a cell, so it works under the address "**", the one
    // ClearCells also uses when no cell is current.
    if (!KeepSRC)
        d.SetSRC(ForManager ? QStringLiteral("**") : currentCell_->CellRef);
    if (d.UseAutoScale && !d.SuppressAutoscale) {
        const int answer = Message(QStringLiteral("AutoScale"),
            QStringLiteral("This drawing format does not provide enough information to guarantee that the scales "
                           "shown on the drawing are correct.\r\n\r\nPlease use autoscaling to set the scale from a "
                           "known dimension."),
            mtInformation, mbOKCancel);
        if (answer != mrOk)
            return answer;
    }
    // Dual says what the drawing is marked as, dual what the user wants this time. The manager is
    // not asked, and its flag is taken as given.
    bool dual = Dual;
    if (Dual && !ForManager) {
        const int answer = Message(QStringLiteral("Multiple Scales"),
            QStringLiteral("This drawing is specified as using separate horizontal and vertical scales. Do you want "
                           "to set both scales?\r\nIf you only set one, it will be used for both the horizontal and "
                           "the vertical scales.\r\n\r\nPress Yes to set both scales, Press No to set a single scale."),
            mtConfirmation, mbYesNoCancel);
        if (answer == mrCancel)
            return 2;
        dual = answer == mrYes;
    }
    // File name, units and scale below are read from the current drawing, so the manager's choice
    // has to be made current before them.
    if (ForManager && d.DrawingList().validDrawing(managerDrawing))
        d.SetDrawingIndex(managerDrawing);
    const bool cad = FileKindFromExtension(d.FileName()) == zxft_CAD;
    // A factor is proposed only under the units it was made in. A cell or drawing that has a scale
    // opens on it (the manager asks for its own units); one without takes the project's units and
    // the last scale entered in them, unless that came from the other kind of drawing.
    const int ownUnits = d.Units();
    const bool ownScale = !d.Scale().isEmpty() && d.Factor() != 0 && ownUnits >= 1 && ownUnits <= 3;
    int units = ownScale && !ForManager ? ownUnits : projectUnits_;
    QString scale;
    double factor = 0;
    // Example: the drawing has a scale in units 2 and the project uses units 1. For a cell the
    // dialog opens in units 2 on that scale. For the manager it opens in units 1, so the drawing's
    // scale is passed over and the last scale is proposed if it was entered in units 1 for the
    // same kind of drawing; otherwise the fields start empty.
    if (ownScale && ownUnits == units) {
        scale = d.Scale();
        factor = d.Factor();
    } else if (lastUnits_ == units && lastScaleType_ == (cad ? ls_CAD : ls_NotCAD)) {
        scale = lastScale_;
        factor = lastFactor_;
    }
    // Without a scale to propose, the skew starts at 0 whatever the digitizer still holds.
    double skew = scale.isEmpty() ? 0 : d.ScaleSkew();
    // A change of units and an AutoScale in a dialog reach the drawing at once; a dialog that is
    // not accepted takes them back: the drawing keeps the scale it had, under its own units.
    TKroDrawingListOS& list = d.DrawingList();
    const int drawing = list.DrawingIndex();
    // Must be read before the first dialog, which can already change the drawing's entry.
    const QString entryBefore = list.getDrawingInfo(drawing);
    const auto declined = [&](int Result) {
        // The units go back first and the saved entry last, so that the entry has the final word.
        if (d.Units() != ownUnits)
            d.SetUnits(ownUnits);
        if (list.validDrawing(drawing))
            list.setDrawingInfo(drawing, entryBefore);
        return Result;
    };
    int r = RunScaleDialog(cad, units, scale, factor, dual, true, skew);
    if (r != 1 && r != 4)
        return declined(r);
    // Remembered once the first dialog is accepted; a vertical dialog declined afterwards still
    // leaves these as the next proposal.
    lastUnits_ = units;
    lastScale_ = scale;
    lastFactor_ = factor;
    // The vertical scale starts as a copy of the horizontal one. With a single scale no second
    // dialog runs, and this copy is what makes both directions equal.
    QString scaleY = scale;
    double factorY = factor;
    if (dual) {
        // The vertical scale is in the units just chosen: the drawing's own vertical scale is
        // proposed only when it was made in them.
        if (ownUnits == units && !d.ScaleY().isEmpty()) {
            scaleY = d.ScaleY();
            factorY = d.FactorY();
        } else if (ownUnits == units && !d.Scale().isEmpty()) {
            // No vertical scale exists yet, so the drawing's own horizontal one is proposed. If
            // the units were changed neither branch runs, and the scale just entered remains the
            // proposal.
            scaleY = d.Scale();
            factorY = d.Factor();
        }
        r = RunScaleDialog(cad, units, scaleY, factorY, dual, false, skew);
        if (r != 1 && r != 4)
            return declined(r);
    }
    // Reached only when every dialog needed was accepted. The units go in ahead of the scales and
    // factors, which are meant in them.
    d.SetUnits(units);
    d.SetScale(scale);
    d.SetFactor(factor);
    d.SetScaleSkew(skew);
    d.SetDualScale(dual);
    d.SetScaleY(scaleY);
    d.SetFactorY(factorY);
    if (!ForManager)
        giveCurrentCellScale(units, scale, factor, skew, dual, scaleY, factorY);
    // After a change of scale no real cell is named as the last takeoff any more.
    d.DrawingList().SetLastTakeoffCell(QStringLiteral("**"));
    return r;
}

// Writes the seven scale fields in one go, because a factor means nothing apart from its units and
// a half-updated cell would mix two scales. The cell's action and drawing are not touched.
void TZorvex_IF_Adv::giveCurrentCellScale(
    int Units, const QString& Scale, double Factor, double Skew, bool Dual, const QString& ScaleY, double FactorY)
{
    TKroCellInfoOS& c = *currentCell_;
    c.Units = Units;
    c.Scale = Scale;
    c.Factor = Factor;
    c.ScaleSkew = Skew;
    c.DualScale = Dual;
    c.ScaleY = ScaleY;
    c.FactorY = FactorY;
}

// Applies a scale given by the host, without the scale dialog once the cell has a scale, and
// returns the quantity recomputed from the cell's existing takeoff.
double TZorvex_IF_Adv::digitize_ChangeScale(
    int iUnits, const QString& sScale, const QString& sScaleY, double fFactor, double fFactorY)
{
    try {
        if (!EnsureDrawingLoaded() || !EnsureScaleSet())
            return 2.0;
        // A factor that is no finite number makes every quantity of the cell none: refused before
        // the cell or its drawing takes it.
        for (const double factor : { fFactor, fFactorY }) {
            // Both factors are tested before the push: with 0.5 and infinity the second one
            // throws, and neither has reached the drawing.
            if (!std::isfinite(factor))
                throw Exception(QStringLiteral("A scale factor of %1 gives no quantity: the scale is left as it was.")
                                    .arg(QString::number(factor)));
        }
        // Kept from before the push and handed to the engine after it, so that the takeoff is
        // recomputed as the kind it was made as.
        const int action = currentCell_->TabletAction;
        PushCurrentCell();
        TZorvexDigitizer& d = *digitizer_;
        d.Engine().SetTabletAction(TTabletAction(action));
        // The dual flag and the skew are not arguments: they are not set here, only read back into
        // the cell with the rest.
        d.SetUnits(iUnits);
        d.SetScale(sScale);
        d.SetScaleY(sScaleY);
        d.SetFactor(fFactor);
        d.SetFactorY(fFactorY);
        const double quantity = d.Digitize_ChangeScale();
        // The cell reads what its takeoff was recomputed with.
        giveCurrentCellScale(d.Units(), d.Scale(), d.Factor(), d.ScaleSkew(), d.DualScale(), d.ScaleY(), d.FactorY());
        return quantity;
    } catch (const Exception& e) {
        reportException(e.message());
        return 2.0;
    }
}

void TZorvex_IF_Adv::digitize_ChangeStyle(int& Style)
{
    try {
        if (EnsureDrawingLoaded() && EnsureScaleSet())
            currentCell_->Style = Style;
        // Runs after a refusal too: the list then gets the style the cell already had. The address
        // is set first, so that the style is set with the digitizer on this cell.
        digitizer_->SetSRC(currentCell_->CellRef);
        digitizer_->DrawingList().SetStyle(currentCell_->Style);
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

// The theme and install path are lent to the digitizer before the dialog; the theme and style file
// are taken back only on result 1.
int TZorvex_IF_Adv::digitize_Setup()
{
    try {
        TZorvexDigitizer& d = *digitizer_;
        d.SetupTheme = setupTheme_;
        d.InstallPath = installPath_;
        const int r = d.Digitize_Setup();
        if (r == 1) {
            setupTheme_ = d.SetupTheme;
            ApplySetupTheme();
            styleFile_ = d.StyleFile;
            // When the path cannot be mapped the internal name is emptied, so that the mapping of
            // an earlier style file is not kept for the new one.
            if (!MapUncPath(styleFile_, internalStyleFile_))
                internalStyleFile_.clear();
            d.InternalStyleFile = internalStyleFile_;
        }
        return r;
    } catch (const Exception& e) {
        reportException(e.message());
        return 3;
    }
}

bool TZorvex_IF_Adv::digitize_OpenDwgFile()
{
    return OpenDrawing(true, false);
}

// Browses for a drawing, adds it to the list and, with ShowNew, opens it. A browse result of 0
// means nothing was chosen, 1 leaves one file and page to be added here, and after 2 or 3 only the
// project defaults remain to be applied.
bool TZorvex_IF_Adv::OpenDrawing(bool ShowNew, bool FromManager)
{
    try {
        TZorvexDigitizer& d = *digitizer_;
        TKroDrawingListOS& list = d.DrawingList();
        // Purged before counting, so that first is the index the first new drawing will get: with
        // 3 drawings left, the new one is number 3.
        list.PurgePhantoms();
        const int first = list.DrawingCount();
        // Kept for the way back, since SetNewDrawingFile replaces the current file and page before
        // it is known whether the new drawing opens.
        const QString oldFile = d.FileName();
        const int oldPage = d.Page();
        QString file;
        int page = 0;
        const int a = d.BrowseDrawingFile(file, page, FromManager, false);
        bool result = a != 0;
        if (a == 2 || a == 3) {
            ApplyProjectDefaultsToNewDrawings(first, true);
            return result;
        }
        if (a != 1)
            return result;
        // A page that is already open gets no second entry: the existing one is made current and
        // the call counts as a success.
        const int already = d.IsAlreadyOpened(file, page);
        if (already != -1) {
            Message(QStringLiteral("Already Loaded"),
                file + QStringLiteral(", Page ") + QString::number(page) + QStringLiteral(" is already open."),
                mtInformation, mbOKOnly);
            d.SetDrawingIndex(already);
            return true;
        }
        d.DefaultDrawingFilePath = folderPart(file);
        SetNewDrawingFile(file, page);
        // The suffix is compared without regard to case. The search paths go to the last entry,
        // the one just added.
        if (QFileInfo(file).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0)
            list.setXRefSearchPaths(list.DrawingCount() - 1, d.ReferenceSearchPaths().join(AdvLineBreak));
        ApplyProjectDefaultsToNewDrawings(first, true);
        if (ShowNew && !FromManager) {
            result = d.Digitize_OpenDrawingFile(file, page);
            if (!result) {
                // The drawing did not open: its entry, the last in the list, is dropped before the
                // previous file and page are set again.
                list.SetDrawingCount(list.DrawingCount() - 1);
                SetNewDrawingFile(oldFile, oldPage);
            } else if (d.ScalePrompt) {
                // The scale prompt works on currentCell_, so the user's cell is set aside and
                // currentCell_ becomes a blank one on the new drawing, under the address "**".
                auto copy = std::make_unique<TKroCellInfoOS>(currentCell_->Units);
                copy->assign(*currentCell_);
                copy->CellRef = currentCell_->CellRef;
                copy->DrawingIndex = currentCell_->DrawingIndex;
                copy->TabletAction = currentCell_->TabletAction;
                currentCell_->Initialize(projectUnits_);
                currentCell_->DrawingIndex = list.DrawingCount() - 1;
                SetSRC(QStringLiteral("**"));
                PushCurrentCell();
                // KeepSRC is true so that the digitizer stays on "**" and the user's cell is not
                // addressed.
                SetDrawingScale(true, list.DualScale(), false);
                // A cell that had a takeoff comes back as it was, with its own drawing and scale.
                // One without keeps the new drawing and the scale just set, and gets only its
                // address back.
                if (copy->TabletAction != taNone)
                    currentCell_ = std::move(copy);
                else
                    currentCell_->CellRef = copy->CellRef;
            }
        }
        return result;
    } catch (const Exception& e) {
        reportException(e.message());
        return false;
    }
}

// Names the file in the drawing list and chooses how it is shown. Without a valid current drawing
// nothing beyond the name is set.
void TZorvex_IF_Adv::SetNewDrawingFile(const QString& FileName, int Page)
{
    TZorvexDigitizer& d = *digitizer_;
    d.SetFileNamePaged(FileName, Page);
    TKroDrawingListOS& list = d.DrawingList();
    if (!list.validDrawing(list.DrawingIndex()))
        return;
    const TzxFileType kind = FileKindFromExtension(FileName);
    const TZorvexOpenDialogFacts facts = d.OpenDialogFacts();
    // Resolution and size from the open dialog apply to raster and PDF files only, and only if the
    // dialog knows them; otherwise the list keeps its values.
    if ((kind == zxft_Unknown || kind == zxft_LEAD || kind == zxft_PDF) && facts.Known) {
        list.SetAcrobat_Multiplier(facts.AcrobatMultiplier);
        list.SetDpiX(facts.DpiX);
        list.SetDpiY(facts.DpiY);
        list.SetSizeX(facts.SizeX);
        list.SetSizeY(facts.SizeY);
    }
    switch (kind) {
    case zxft_Unknown:
    case zxft_LEAD:
        list.SetViewerType(tv_Raster);
        break;
    case zxft_CAD:
    case zxft_CAD2:
        list.SetViewerType(tv_CAD);
        break;
    case zxft_PDF:
        // The first that applies wins: with no Acrobat, vector as the last mode and a PDF engine
        // present, the drawing opens as vector.
        list.SetViewerType(facts.AcrobatAvailable ? tv_Acrobat
                : facts.VectorLastMode               ? tv_Vector
                : facts.UsesPdfEngine                ? tv_RasterPDF
                                                     : tv_Raster);
        break;
    }
}

// First is the drawing count from before the new ones were added. With First 3 and 5 drawings,
// numbers 3 and 4 get the defaults and 4 ends up current; if nothing was added, the current
// drawing does not move.
void TZorvex_IF_Adv::ApplyProjectDefaultsToNewDrawings(int First, bool WithCAD)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    const int count = list.DrawingCount();
    if (First >= count)
        return;
    for (int i = std::max(0, First); i < count; ++i) {
        // The setters below act on the list's current drawing, so each one has to be made current
        // in turn.
        list.SetDrawingIndex(i);
        list.SetDualScale(useDualScaleProject_ ? dualScaleProject_ : false);
        list.SetUnits(projectUnits_);
        list.SetRounding(projectLengthRounding_);
        list.SetRoundUp(projectRoundUp_);
        if (WithCAD) {
            list.SetShowColors(projectCADColor_);
            list.SetWhiteBackground(projectCADBonW_);
            list.SetShowThickLines(projectCADThickLines_);
        }
    }
    list.SetDrawingIndex(count - 1);
}

// An empty page is enough to bring up the browser; the message appears only when Qt cannot hand
// the address over.
bool TZorvex_IF_Adv::digitize_BrowseDwgFile()
{
    if (QDesktopServices::openUrl(QUrl(QStringLiteral("about:blank"))))
        return true;
    Message(QStringLiteral("Browse for Drawing"), QStringLiteral("Error opening browser - could not locate browser"),
        mtError, mbOKOnly);
    return false;
}

// The cell keeps the absolute index while the host gets the visible one. On -1 both stay as they
// were.
bool TZorvex_IF_Adv::digitize_SelectDrawing(int& Drawing)
{
    try {
        const int v = digitizer_->digitize_SelectDrawing(currentCell_->DrawingIndex);
        if (v != -1) {
            currentCell_->DrawingIndex = v;
            Drawing = digitizer_->DrawingList().AbsoluteToVisible(v);
        }
        return v != -1;
    } catch (const Exception& e) {
        reportException(e.message());
        return false;
    }
}

} // namespace zorvex
