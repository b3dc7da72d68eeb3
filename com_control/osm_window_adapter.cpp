/*
 * Puts the multi-drawing takeoff window behind the interface through which the digitizer drives
 * it. Most calls pass straight to the window, which holds the drawing state; a few turn its
 * answers into the interface's terms, such as an index into a yes or no. The constructor sets up
 * an open dialog and lends it to the window, and the destructor takes it back. RegisterOSMAdapters
 * must run before an interface is created for that interface to get this window.
 */
#include "com_control/osm_window_adapter.h"

#include "com_control/digif_osm_adapters.h"
#include "foundation/pos_saver.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/open_file_types.h"

namespace zorvex {

TKroOSMTakeoffWindowAdapter::TKroOSMTakeoffWindowAdapter()
    : openDialog_(std::make_unique<TdlgShellOpenAdv>())
    , window_(std::make_unique<TfrmAdvOSTakeoffMulti>())
{
    // Every drawing type the control reads is offered, and all files are listed at first; without
    // a filter the dialog would offer its short design-time list, with no PDF, PNG or JPEG.
    openDialog_->SetFilter(QString::fromLatin1(ControlOpenFilter));
    openDialog_->SetFilterIndex(ControlOpenFilterIndex);
    // Its settings go to this section of the control's settings file, which the control names
    // later; the section comes first so that the file, once named, is read in it at once.
    openDialog_->SetINISection(QStringLiteral("Open Dialog"));
    openDialog_->SetUseINI(true);
    openDialog_->SetCustomButtonCaption(QStringLiteral("Drawings"));
    openDialog_->SetLookForInvalid(true);
    openDialog_->SetAppName(QStringLiteral("Zorvex"));
    openDialog_->SetHelpContext(1160);
    openDialog_->SetDialogCaption(QStringLiteral("Open Drawing File"));
    window_->SetOpenDialog(openDialog_.get());
    // OnPrint is looked up when the window asks to print, so a handler set after construction is
    // still called, and with none set the request does nothing. Capturing this is sound because
    // the adapter owns the window that keeps the callback.
    window_->OnPrintFromTakeoff = [this] {
        if (OnPrint)
            OnPrint();
    };
}

TKroOSMTakeoffWindowAdapter::~TKroOSMTakeoffWindowAdapter()
{
    // The window only borrows its dialog, its own or one lent through SetOpenDialog, so the
    // pointer is cleared before anything is destroyed. The members then go in reverse order of
    // declaration, the window first and the dialog after it.
    window_->SetOpenDialog(nullptr);
}

TfrmAdvOSTakeoff_Base& TKroOSMTakeoffWindowAdapter::Form()
{
    return *window_;
}

QString TKroOSMTakeoffWindowAdapter::FileName() const
{
    return window_->FileName();
}

int TKroOSMTakeoffWindowAdapter::Page() const
{
    return window_->PageNo();
}

int TKroOSMTakeoffWindowAdapter::Rotation() const
{
    return window_->DrawListN().Rotation();
}

void TKroOSMTakeoffWindowAdapter::SetFileNamePaged(const QString& FileName, int Page)
{
    // Nothing is loaded when the same file and page are already shown. The loaded test matters: a
    // window that holds the name and page but no drawing, as after a failed load, must try again.
    // Names that differ only in case count as the same file.
    if (FileName.compare(window_->FileName(), Qt::CaseInsensitive) == 0 && Page == window_->PageNo()
        && window_->DrawingLoaded())
        return;
    window_->LoadDrawingAt(FileName, Page);
}

void TKroOSMTakeoffWindowAdapter::SetSuppressLoadMessages(bool Value)
{
    window_->SetSuppressLoadMessages(Value);
}

bool TKroOSMTakeoffWindowAdapter::GetNextPrintCell(QString& Buffer, QString& Cell)
{
    // The window fills both texts, and an empty Buffer is its sign that no cell is left, which
    // ends a caller's loop.
    window_->GetNextPrintCell(Buffer, Cell);
    return !Buffer.isEmpty();
}

bool TKroOSMTakeoffWindowAdapter::SaveDialog(QString& sFileName)
{
    return window_->SaveDialog(sFileName);
}

QRect TKroOSMTakeoffWindowAdapter::DrawingRectangle() const
{
    const TKroAdvDrawListN& e = window_->DrawListN();
    // The rectangle starts at the origin, so its width and height are the draw list's sizes: 800
    // by 600 gives (0, 0, 800, 600).
    return QRect(0, 0, e.SizeX(), e.SizeY());
}

bool TKroOSMTakeoffWindowAdapter::UseVector() const
{
    return window_->UseVector();
}

void TKroOSMTakeoffWindowAdapter::SetUseVector(bool Value)
{
    window_->SetUseVector(Value);
}

bool TKroOSMTakeoffWindowAdapter::ShowLayerPanel() const
{
    return window_->ShowLayerPanel();
}

void TKroOSMTakeoffWindowAdapter::SetShowLayerPanel(bool Value)
{
    window_->SetShowLayerPanel(Value);
}

bool TKroOSMTakeoffWindowAdapter::EnableAutoScroll() const
{
    return window_->EnableAutoScroll();
}

void TKroOSMTakeoffWindowAdapter::SetEnableAutoScroll(bool Value)
{
    window_->SetEnableAutoScroll(Value);
}

int TKroOSMTakeoffWindowAdapter::RubberBandWidth() const
{
    return window_->RubberbandWidth();
}

void TKroOSMTakeoffWindowAdapter::SetRubberBandWidth(int Value)
{
    window_->SetRubberbandWidth(Value);
}

void TKroOSMTakeoffWindowAdapter::SaveWindowSettings()
{
    // The settings are written by the form's own position saver, not by the adapter.
    window_->FormPosSaver1->Save();
}

bool TKroOSMTakeoffWindowAdapter::IsSameDrawingType(int& OldType)
{
    return window_->IsSameDrawingType(OldType);
}

int TKroOSMTakeoffWindowAdapter::BrowseDrawingFile(QString& sFileName, int& iPage, bool SingleDrawing, bool DrawingManager)
{
    return window_->BrowseDrawingFile(sFileName, iPage, SingleDrawing, DrawingManager);
}

bool TKroOSMTakeoffWindowAdapter::IsAlreadyOpened(const QString& sFileName, int iPage)
{
    // The window answers with a number in which 0 already means open; only a negative one means
    // that the drawing isn't open.
    return window_->IsAlreadyOpened(sFileName, iPage) >= 0;
}

bool TKroOSMTakeoffWindowAdapter::ReplaceDrawing()
{
    // Only the answer 1 counts as replaced; any other value is reported as false.
    return window_->DoReplaceDrawing() == 1;
}

int TKroOSMTakeoffWindowAdapter::digitize_SelectDrawing(int Drawing)
{
    return window_->SelectDrawing(Drawing);
}

void TKroOSMTakeoffWindowAdapter::PurgeCache()
{
    window_->PurgeCache();
}

int TKroOSMTakeoffWindowAdapter::DrawingFileUpdateType() const
{
    return window_->DrawingFileUpdateType();
}

bool TKroOSMTakeoffWindowAdapter::HideEmptyLayers() const
{
    return window_->HideEmptyLayers();
}

void TKroOSMTakeoffWindowAdapter::SetHideEmptyLayers(bool Value)
{
    window_->SetHideEmptyLayers(Value);
}

bool TKroOSMTakeoffWindowAdapter::CADScaling() const
{
    return window_->CADScaling();
}

TdlgShellOpenAdv* TKroOSMTakeoffWindowAdapter::OpenDialog() const
{
    return window_->OpenDialog();
}

void TKroOSMTakeoffWindowAdapter::SetOpenDialog(TdlgShellOpenAdv* Value)
{
    // A lent dialog stays the caller's: the adapter keeps no pointer to it, and it must outlive
    // its use here or be taken back by passing null.
    window_->SetOpenDialog(Value ? Value : openDialog_.get());
}

void RegisterOSMAdapters()
{
    RegisterOSMDialogAdapters();
    // The factory builds a new adapter at each call and has no use for the interface passed to it.
    // The caller owns the result.
    TKroOSMFactories::Defaults().Window = [](TKroAdvDigitizer_InterfaceOSM&) {
        return std::make_unique<TKroOSMTakeoffWindowAdapter>();
    };
}

} // namespace zorvex
