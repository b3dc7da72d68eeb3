// The drawing manager's shown drawing: viewer tools, annotations, missing and changed files, layers.
#include "drawing_manager/dwg_mgr_os.h"

#include "drawing_manager/dwg_mgr_viewer_rules.h"
#include "foundation/image_list_box.h"
#include "foundation/pos_saver.h"
#include "foundation/qt_color.h"
#include "takeoff_model/adv_annotate_dlg.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/kro_screen_const.h"
#include "takeoff_windows/dlg_adv_save_drawing.h"
#include "viewers/dlg_adv_line_style.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_adv_layers.h"
#include "viewers/kro_layer_panel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>

namespace zorvex {

// Passing null only clears the seam, and the drawing code then falls back to the no-file panel.
// With a viewer given, its widget becomes a page of pnlViewer and its events are routed into this
// class: presses to viewerPress, moves to viewerMove, painting to viewerDraw. The callbacks
// capture this, so the manager must outlive the viewer's use of them.
void TdlgAdvDwgMgr_OS::SetViewerSeam(TKroDwgMgrViewerSeam* Seam)
{
    seam_ = Seam;
    if (!seam_)
        return;
    // QStackedWidget takes ownership of a widget added to it. The index test keeps a viewer that
    // is given a second time from being added as a page again.
    if (pnlViewer->indexOf(seam_->Widget()) < 0)
        pnlViewer->addWidget(seam_->Widget());
    seam_->Widget()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu acts on one drawing, so it stays closed with two or more rows selected. seam_ is
    // tested when the menu is asked for, because it may have been set to null since the connection
    // was made.
    connect(seam_->Widget(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (selectedCount_ < 2 && seam_)
            popDrawing->popup(seam_->Widget()->mapToGlobal(p));
    });
    seam_->OnPress = [this](const QPoint& P, Qt::MouseButton Button) { viewerPress(P, Button); };
    seam_->OnMove = [this](const QPoint& P) { viewerMove(P); };
    seam_->OnHelpPress = [this](int Topic) { return ShowContextHelp(Topic); };
    seam_->OnDraw = [this](QPainter& Canvas) { viewerDraw(Canvas); };
    // Multiplier is passed on by reference, so a value the owner's handler writes gets back to the
    // viewer. Without a handler it stays as the viewer set it.
    seam_->OnResizeTif = [this](double& Multiplier) {
        if (OnResizeTif)
            OnResizeTif(Multiplier, this);
    };
}

// Without a viewer the zoom is a neutral 1.0, so the comment dialog can still be opened.
double TdlgAdvDwgMgr_OS::AnnotationZoom() const
{
    if (!seam_)
        return 1.0;
    return TKroDwgMgrAnnotator::AnnotationZoom(seam_->DpiX(), logicalDpiX(), seam_->ShowsRaster(), seam_->Scale());
}

// Turns a left click into a step of the annotation being drawn. It does nothing unless a drawing
// is shown and the annotator expects drawing clicks; the point is handed over in drawing
// coordinates, so it doesn't depend on zoom or pan.
void TdlgAdvDwgMgr_OS::viewerPress(const QPoint& P, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || !seam_ || lastDrawing_ < 0 || !annotator_.Actions.MouseDraw)
        return;
    // A finished comment, shape or move leaves annotation mode. A point that only extends the
    // shape keeps the mode on and just refreshes the actions, since the new point count may change
    // what is allowed next.
    switch (annotator_.Press(seam_->ScreenToDrawing(P))) {
    case TKroAnnotationPress::CommentAdded:
    case TKroAnnotationPress::Closed:
    case TKroAnnotationPress::Moved:
        endAnnotationMode();
        break;
    case TKroAnnotationPress::PointAdded:
        applyAnnotationActions();
        break;
    case TKroAnnotationPress::Ignored:
        break;
    }
    seam_->Repaint();
}

void TdlgAdvDwgMgr_OS::viewerMove(const QPoint& P)
{
    if (!seam_ || lastDrawing_ < 0 || !annotator_.Actions.MouseEnabled)
        return;
    // Kept in screen coordinates because viewerDraw uses it directly as the loose end of the
    // rubber band.
    mouse_ = P;
    // The pick radius is 8 screen pixels measured in drawing units, so picking feels the same at
    // every zoom. If a pixel covers 0.5 units, the two converted points lie 4 units apart and the
    // radius is 4.
    if (annotator_.Actions.ShowPoints) {
        const TKroRealPoint a = seam_->ScreenToDrawing(P);
        const TKroRealPoint b = seam_->ScreenToDrawing(P + QPoint(8, 0));
        Annotation1.SelectionRadius = std::abs(b.X - a.X);
        Annotation1.TestSelection(a, a);
    }
    seam_->Repaint();
}

// Paints over the drawing in three layers: the stored annotations, the points placed so far for
// the one being drawn, then the rubber band to the mouse. Everything is held in drawing
// coordinates and converted through the seam on each paint.
void TdlgAdvDwgMgr_OS::viewerDraw(QPainter& Canvas)
{
    if (!seam_ || lbDrawings->count() == 0 || lastDrawing_ < 0)
        return;
    // The painter is only lent for this call, so the pointer is cleared again right after Draw.
    // Scale, DPI and zoom are refreshed each time because the view may have changed since the last
    // paint.
    Annotation1.Canvas = &Canvas;
    Annotation1.Scale = seam_->Scale();
    Annotation1.DpiX = drawingList_->DpiX();
    Annotation1.Zoom = AnnotationZoom();
    Annotation1.OffsetScalePointEvent = [this](double X, double Y, QPoint& Point, TSender) {
        Point = seam_->DrawingToScreen({ X, Y });
    };
    Annotation1.Draw();
    Annotation1.Canvas = nullptr;
    // Stored annotations are painted in plain viewing too; only the unfinished shape below depends
    // on the mouse mode.
    if (!annotator_.Actions.MouseEnabled)
        return;
    QPen pen(toQColor(annotator_.LastLineColor), annotator_.LastLineWidth);
    Canvas.setPen(pen);
    const std::vector<TKroRealPoint>& points = annotator_.Points();
    // Joins neighbouring points without closing the shape: four points give three lines, and zero
    // or one point gives none.
    for (std::size_t i = 1; i < points.size(); ++i)
        Canvas.drawLine(seam_->DrawingToScreen(points[i - 1]), seam_->DrawingToScreen(points[i]));
    const int segments = annotator_.BandSegments();
    // mouse_ starts at (-1, -1), so no band is drawn until the mouse has moved over the viewer in
    // a mouse mode.
    if (segments > 0 && mouse_.x() >= 0) {
        // The rubber band: from its start to the mouse, and on to its end with two segments.
        QPen band(Qt::black, 1, Qt::DashLine);
        Canvas.setPen(band);
        Canvas.drawLine(seam_->DrawingToScreen(annotator_.BandStart), mouse_);
        if (segments > 1)
            Canvas.drawLine(mouse_, seam_->DrawingToScreen(annotator_.BandEnd));
    }
}

void TdlgAdvDwgMgr_OS::zoomTool(QAction* Action)
{
    // The three tools exclude each other; the others are reset first, then this one applies.
    for (QAction* a : { actPan, actZoomInOut, actZoomSel }) {
        if (a != Action)
            a->setChecked(false);
    }
    // Pairs each action with its mouse action and viewer tool number. SetZoomTool reads the
    // action's tick, so calling this for an unticked action resets instead of activating.
    const auto apply = [this](QAction* a) {
        if (a == actPan)
            SetZoomTool(a, osm_Pan, 3);
        else if (a == actZoomInOut)
            SetZoomTool(a, osm_ZoomOut, 1);
        else
            SetZoomTool(a, osm_ZoomSel, 2);
    };
    // An unticked action resets the mouse action and the tools, so the chosen action has to be
    // applied last or its setting would be lost. Ticking Pan first resets through Zoom Selection
    // to the tools 0, 1, 3, 1, and then sets all four to 3. Unticking Pan ends with the reset.
    if (Action == actZoomSel) {
        apply(actPan);
        apply(actZoomInOut);
    } else {
        apply(actZoomSel);
    }
    apply(Action);
    if (seam_)
        seam_->SetZoomRectangle(actZoomSel->isChecked());
}

void TdlgAdvDwgMgr_OS::SetZoomTool(QAction* Action, TOSMouseAction MouseAction, int Tool)
{
    if (Action->isChecked()) {
        mouseAction_ = MouseAction;
        if (seam_)
            seam_->SetMouseTools(Tool, Tool, Tool, Tool);
        return;
    }
    ResetMouseAction();
    if (seam_)
        seam_->SetMouseTools(0, 1, 3, 1);
}

void TdlgAdvDwgMgr_OS::ResetMouseAction()
{
    // Falls back to drawing rather than to nothing while an annotation is in progress, so turning
    // a zoom tool off lets the user go on placing points.
    mouseAction_ = annotator_.Actions.MouseDraw ? osm_Draw : osm_None;
}

// Needs a viewer; ShowSelectedDrawing calls it only after a CAD drawing has loaded.
void TdlgAdvDwgMgr_OS::fillLayouts()
{
    // Clearing and refilling the box would otherwise signal layout changes that the user didn't
    // make. The hatch action below is blocked for the same reason.
    const QSignalBlocker block(cmbLayouts);
    cmbLayouts->clear();
    const QStringList names = seam_->LayoutNames();
    const std::vector<int> numbers = seam_->LayoutNumbers();
    // Names and numbers are paired by position and the longer list is cut: three names with two
    // numbers give two entries. The number is stored as item data, because the list remembers a
    // layout by number and not by its row.
    for (int i = 0; i < names.size() && i < static_cast<int>(numbers.size()); ++i)
        cmbLayouts->addItem(names[i], numbers[static_cast<std::size_t>(i)]);
    // findData answers -1 for a stored layout the file doesn't have, which leaves the box with no
    // selection.
    cmbLayouts->setCurrentIndex(cmbLayouts->findData(drawingList_->LayoutIndex()));
    {
        const QSignalBlocker hatches(actCADShowHatches);
        actCADShowHatches->setChecked(drawingList_->EnableHatches());
    }
}

// Edits a copy of the selected annotation's data and writes it back only when the dialog is
// accepted, so Cancel leaves the annotation as it was. Arrows and highlights stay unchanged when
// EditLineStyle is unassigned.
void TdlgAdvDwgMgr_OS::editObject()
{
    const int index = Annotation1.SelectedIndex();
    switch (Annotation1.Selected()) {
    case ats_Comment: {
        TCommentInfo c = Annotation1.getCommentInfo(index);
        bool ok = false;
        if (EditComment) {
            ok = EditComment(c);
        } else {
            // The dialog object is reused between calls, so it is cleared before the comment's
            // values go in. A comment has no line colour of its own: the colour travels in
            // Font.Color and is copied in and out separately.
            AnnotateDlg->TakeoffCell = false;
            AnnotateDlg->Clear();
            AnnotateDlg->AnnotationFont = c.Font;
            AnnotateDlg->Lines = c.Comment;
            AnnotateDlg->LineColor = c.Font.Color;
            AnnotateDlg->LineWidth = c.Width;
            AnnotateDlg->LineStyle = c.Style;
            AnnotateDlg->Zoom = AnnotationZoom();
            ok = AnnotateDlg->Execute();
            if (ok) {
                c.Comment = AnnotateDlg->Lines;
                c.Font = AnnotateDlg->AnnotationFont;
                c.Font.Color = AnnotateDlg->LineColor;
                c.Width = AnnotateDlg->LineWidth;
                c.Style = AnnotateDlg->LineStyle;
            }
        }
        if (ok)
            Annotation1.setCommentInfo(index, c);
        break;
    }
    case ats_Arrow: {
        TArrowInfo a = Annotation1.getArrowInfo(index);
        if (EditLineStyle && EditLineStyle(at_Arrow, a.Color, a.Width, a.Style))
            Annotation1.setArrowInfo(index, a);
        break;
    }
    case ats_Highlight: {
        THighlightInfo h = Annotation1.getHighlightInfo(index);
        if (EditLineStyle && EditLineStyle(at_None, h.Color, h.Width, h.Style))
            Annotation1.setHighlightInfo(index, h);
        break;
    }
    case ats_None:
        break;
    }
    // Reached after Cancel and with nothing selected as well, so editing leaves annotation mode in
    // every case.
    endAnnotationMode();
}

// The manager's own dialogs share its settings file, help file, font and theme.
static void dressDialog(TdlgAdvBaseNP& Dialog, const TdlgAdvDwgMgr_OS& Manager, const QString& Section)
{
    Dialog.setFont(Manager.font());
    Dialog.SetUseINI(Manager.UseINI());
    // With an empty Section the dialog keeps the settings section it already has.
    if (!Section.isEmpty())
        Dialog.SetINISection(Section);
    Dialog.SetINIFile(Manager.INIFile());
    Dialog.SetHelpFile(Manager.HelpFile());
}

// Edits an arrow's or a highlight's line settings; the three references are written only when the
// dialog is accepted. For an arrow it also offers the comment to attach to and keeps that choice
// in the annotator, where startArrowOrHighlight picks it up.
bool TdlgAdvDwgMgr_OS::runLineStyleDialog(TAnnotationType Kind, TColor& Color, int& Width, int& Style)
{
    TdlgAdvLineStyle dlg(this);
    const bool arrow = Kind == at_Arrow;
    dressDialog(dlg, *this, arrow ? QStringLiteral("Arrow Properties Dialog") : QStringLiteral("Highlight Properties Dialog"));
    dlg.SetShowArrow(arrow);
    if (arrow) {
        dlg.SetCommentLines(Annotation1.CommentLines());
        dlg.SetAssociatedComment(annotator_.AssociatedComment);
        dlg.SetAssociatedLocation(annotator_.AssociatedLocation);
        dlg.SetAssociatedArrow(annotator_.AssociatedComment != -1);
    } else {
        // Only the title differs between the highlight kinds. at_None, which editObject passes for
        // an existing highlight, lands in the default case.
        switch (Kind) {
        case at_HighlightPoly:
            dlg.setWindowTitle(QStringLiteral("Polygon Highlight Style"));
            break;
        case at_HighlightCtrRad:
            dlg.setWindowTitle(QStringLiteral("Circle (Ctr && Rad) Highlight Style"));
            break;
        case at_HighlightCirc3Pt:
            dlg.setWindowTitle(QStringLiteral("Circle (3 pt) Highlight Style"));
            break;
        case at_HighlightRect:
            dlg.setWindowTitle(QStringLiteral("Rectangle Highlight Style"));
            break;
        default:
            dlg.setWindowTitle(QStringLiteral("Change Highlight Style"));
            break;
        }
    }
    dlg.SetLineColor(Color);
    dlg.SetLineStyle(Style);
    dlg.SetLineWidth(Width);
    if (dlg.exec() != 1)
        return false;
    Color = dlg.LineColor();
    Style = dlg.LineStyle();
    Width = dlg.LineWidth();
    if (arrow) {
        annotator_.AssociatedArrow = dlg.AssociatedArrow();
        // -1 stands for "no comment". It has to be stored when the arrow is left unattached,
        // because startArrowOrHighlight decides by this index alone whether the arrow is attached.
        annotator_.AssociatedComment = dlg.AssociatedArrow() ? dlg.AssociatedComment() : -1;
        annotator_.AssociatedLocation = dlg.AssociatedLocation();
    }
    return true;
}

bool TdlgAdvDwgMgr_OS::runNoFileDialog(const QString& FileName)
{
    TdlgAdvNoFile dlg(this);
    dressDialog(dlg, *this, {});
    dlg.SetFileName(FileName);
    dlg.SetShowBlank(false);
    return dlg.exec() == 1;
}

int TdlgAdvDwgMgr_OS::runUpdateDrawingDialog(bool AllowAll)
{
    TdlgAdvUpdateDrawing dlg(this);
    dressDialog(dlg, *this, {});
    dlg.SetAllDrawings(AllowAll);
    if (dlg.exec() != 1)
        return -1;
    return dlg.updateType();
}

// Collects the comment's text and style first and then lets the user place it: the comment is
// handed to the annotator here, and a later click in the viewer adds it. Cancel returns before
// anything is changed, including the last-used line settings.
void TdlgAdvDwgMgr_OS::addComment()
{
    TCommentInfo comment;
    comment.Style = annotator_.LastLineStyle;
    comment.Width = annotator_.LastLineWidth;
    comment.Font.Color = annotator_.LastLineColor;
    if (EditComment) {
        if (!EditComment(comment))
            return;
    } else {
        AnnotateDlg->TakeoffCell = false;
        AnnotateDlg->Clear();
        AnnotateDlg->Zoom = AnnotationZoom();
        AnnotateDlg->LineColor = annotator_.LastLineColor;
        AnnotateDlg->LineWidth = annotator_.LastLineWidth;
        AnnotateDlg->LineStyle = annotator_.LastLineStyle;
        AnnotateDlg->HelpFile = HelpFile();
        if (!AnnotateDlg->Execute())
            return;
        comment.Comment = AnnotateDlg->Lines;
        comment.Font = AnnotateDlg->AnnotationFont;
        comment.Font.Color = AnnotateDlg->LineColor;
        comment.Style = AnnotateDlg->LineStyle;
        comment.Width = AnnotateDlg->LineWidth;
    }
    // What was accepted becomes the starting point for the next comment, arrow or highlight.
    annotator_.LastLineColor = comment.Font.Color;
    annotator_.LastLineStyle = comment.Style;
    annotator_.LastLineWidth = comment.Width;
    annotator_.StartComment(comment);
    applyAnnotationActions();
}

void TdlgAdvDwgMgr_OS::startArrowOrHighlight(TAnnotationType Kind)
{
    TColor color = annotator_.LastLineColor;
    int width = annotator_.LastLineWidth;
    int style = annotator_.LastLineStyle;
    if (EditLineStyle && !EditLineStyle(Kind, color, width, style))
        return;
    annotator_.LastLineColor = color;
    annotator_.LastLineWidth = width;
    annotator_.LastLineStyle = style;
    if (Kind == at_Arrow) {
        // Read after the style dialog, since that dialog may have changed the associated comment.
        annotator_.AssociatedArrow = annotator_.AssociatedComment != -1;
        TKroRealPoint start;
        // The index is kept between arrows, so it is checked against the current number of
        // comments. With two comments, index 2 no longer fits and the arrow starts unattached.
        const bool attached = annotator_.AssociatedArrow && seam_
            && annotator_.AssociatedComment < Annotation1.CommentCount();
        // The comment's attachment point is converted like a mouse position, so the arrow starts
        // in the same drawing coordinates as clicked points.
        if (attached)
            start = seam_->ScreenToDrawing(
                Annotation1.getArrowStart(annotator_.AssociatedComment, annotator_.AssociatedLocation));
        annotator_.StartArrow(attached ? &start : nullptr);
    } else {
        annotator_.StartHighlight(Kind);
    }
    applyAnnotationActions();
}

void TdlgAdvDwgMgr_OS::showNoFile(const QString& Text)
{
    pnlNoFile->setText(Text);
    pnlViewer->setCurrentWidget(pnlNoFile);
}

// Writes to the drawing whose annotations are in Annotation1, which is not necessarily the row now
// selected. With lastDrawing_ at -1 nothing is shown and nothing is written.
void TdlgAdvDwgMgr_OS::StoreShownDrawing()
{
    if (lastDrawing_ < 0)
        return;
    drawingList_->setDrawingComments(lastDrawing_, Annotation1.Text());
}

void TdlgAdvDwgMgr_OS::done(int r)
{
    // Only an accepted close stores the annotations and offers to save. The result of the offer is
    // not used, so declining it doesn't keep the window open.
    if (r == 1 && lastDrawing_ >= 0) {
        StoreShownDrawing();
        CheckSaveChangedDrawing(lastDrawing_);
    }
    TdlgAdvDwgMgr_Base::done(r);
}

// The handler gets the old path and page and changes them in place. A result of 0 or an empty name
// counts as Cancel and leaves the entry as it was.
bool TdlgAdvDwgMgr_OS::LocateMissingDrawing(int Drawing)
{
    if (!OnBrowseDrawingFile)
        return false;
    QString file = drawingList_->getDrawingAndPath(Drawing);
    int page = drawingList_->getPage(Drawing);
    int result = 0;
    OnBrowseDrawingFile(file, page, result, true, true, this);
    if (result == 0 || file.isEmpty())
        return false;
    // UpdateDrawingPaths takes no drawing number, so the entry has to be made current first.
    drawingList_->SetDrawingNo(Drawing);
    // Names are compared without case. If Plan.pdf page 2 is found as plan.pdf page 2, only the
    // folder differs and the user is asked how far the change reaches. Found as page 3, it is
    // another drawing, so just this entry is changed, without a question.
    const bool sameName = QFileInfo(file).fileName().toLower() == drawingList_->getDrawingFileName(Drawing).toLower();
    if (!sameName || page != drawingList_->getPage(Drawing)) {
        drawingList_->UpdateDrawingPaths(file, page, 0);
    } else {
        if (!AskUpdateLocation)
            return false;
        const int type = AskUpdateLocation(drawingList_->PathCount() == 1);
        // Type 2 changes every drawing and is accepted only when they share one path, even if the
        // callback answers 2 without having been offered it.
        if (type < 0 || (type == 2 && drawingList_->PathCount() != 1))
            return false;
        drawingList_->UpdateDrawingPaths(file, page, type);
    }
    // The list may not show this drawing, so the row is checked before its text is replaced.
    const int row = rules_->RowOfDrawing(Drawing);
    if (row >= 0 && row < lbDrawings->count())
        lbDrawings->item(row)->setText(drawingList_->getDrawing_Page(Drawing));
    return true;
}

// Handles a drawing whose rotation or size was changed in the viewer. With the prompt on, the user
// decides; with it off, alwaysSaveChanges_ decides silently, and when both are off nothing is
// saved.
bool TdlgAdvDwgMgr_OS::CheckSaveChangedDrawing(int Drawing)
{
    // Rotation and multiplier are read from the list's current entry, so Drawing must still be
    // that entry. The rotate action's state stands for "may be altered": enableScaleAndRotate
    // turns it off for drawings with cells and when several are selected.
    if (!seam_ || !seam_->ShowsRaster() || !actRotateDrawing->isEnabled() || drawingList_->DrawingNo() != Drawing)
        return false;
    const bool raster = FileKindFromExtension(drawingList_->getDrawingFileName(Drawing)) == zxft_LEAD;
    if (!DwgMgrDrawingChanged(raster, drawingList_->Rotation(), drawingList_->Acrobat_Multiplier()))
        return false;
    if (showClosePrompt_) {
        bool showAgain = showClosePrompt_;
        bool always = alwaysSaveChanges_;
        int result = 0;
        if (AskSaveChanges) {
            result = AskSaveChanges(showAgain, always);
        } else {
            Tdlg_AdvSaveDrawing dialog(this);
            dialog.SetINIFile(INIFile());
            dialog.SetUseINI(UseINI());
            dialog.SetHelpFile(HelpFile());
            dialog.setFont(font());
            dialog.SetAlwaysSave(always);
            dialog.SetShowAgain(showAgain);
            result = dialog.exec();
            showAgain = dialog.ShowAgain();
            always = dialog.AlwaysSave();
        }
        bool saved = false;
        if (result == mrYes)
            saved = SaveDrawingAsRaster(Drawing);
        // Both boxes are remembered whatever button was pressed, so unticking "show again" counts
        // even when the answer is No.
        showClosePrompt_ = showAgain;
        alwaysSaveChanges_ = always;
        return saved;
    }
    if (alwaysSaveChanges_)
        return SaveDrawingAsRaster(Drawing);
    return false;
}

// Writes the shown raster to a PNG file and points the list entry at it. It uses the viewer
// without a test; CheckSaveChangedDrawing makes sure of one before calling.
bool TdlgAdvDwgMgr_OS::SaveDrawingAsRaster(int Drawing)
{
    const QString file = drawingList_->getDrawingAndPath(Drawing);
    QString suggested = seam_->PageFileName(file, drawingList_->getPage(Drawing));
    // When the viewer has no file name for the page, the suggestion is built from the drawing's
    // own path.
    suggested = DwgMgrPngName(suggested.isEmpty() ? file : suggested);
    QString name;
    if (PngSaveName) {
        name = PngSaveName(suggested);
    } else {
        QFileDialog dialog(this, QString(), QFileInfo(suggested).path());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("png"));
        dialog.setNameFilter(QStringLiteral("Portable Network Graphics (*.png)"));
        dialog.selectFile(QFileInfo(suggested).fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            name = dialog.selectedFiles().constFirst();
    }
    if (name.isEmpty())
        return true;
    int width = 0;
    int height = 0;
    int xRes = 0;
    int yRes = 0;
    if (!seam_->SaveRasterAsPng(name, width, height, xRes, yRes))
        return false;
    // The entry is changed only after the file was written, so a failed save leaves it on the old
    // drawing. It becomes page 1 of a raster file, whatever page it came from, and takes the size
    // and resolution reported by the save.
    drawingList_->SetDrawingNo(Drawing);
    drawingList_->ReplaceDrawingFileInfo(name, 1, tv_Raster);
    drawingList_->UpdateAfterSave(width, height, xRes, yRes, tv_Raster, 1, 0);
    const int row = rules_->RowOfDrawing(Drawing);
    if (row >= 0 && row < lbDrawings->count())
        lbDrawings->item(row)->setText(drawingList_->getDrawing_Page(Drawing));
    return true;
}

// Runs in a fixed order: store and maybe save the drawing being left, switch the list to the new
// one, load it, then set tools, layers and annotations to match. The leaving part must come before
// SetDrawingNo, because CheckSaveChangedDrawing works only on the list's current entry.
void TdlgAdvDwgMgr_OS::ShowSelectedDrawing(bool Reload)
{
    countSelectedRows();
    drawingLoaded_ = true;
    if (lastDrawing_ != -1) {
        StoreShownDrawing();
        // The offer to save is made when the drawing is left, not when its row is shown again
        // (restoring the list's settings at opening, "Show Hidden", a second click).
        const bool leaving = Reload || rules_->RowDrawing(CurrentRow()) != lastDrawing_;
        if (!ignoreSaveTest_ && leaving)
            CheckSaveChangedDrawing(lastDrawing_);
    }
    // The flag skips one save test only and is cleared on every call, even when no drawing was
    // shown.
    ignoreSaveTest_ = false;
    if (ignoreLBChange_ || drawingList_->DrawingCount() == 0)
        return;
    const int row = CurrentRow();
    const int p = rules_->RowDrawing(row);
    if (p < 0)
        return;
    // Dialogs and row text changes below can bring on another selection event; such a call stops
    // at the test above. From here on each way out has to call finish, or the list would stop
    // responding.
    ignoreLBChange_ = true;
    drawingIndex_ = p;
    drawingList_->SetDrawingNo(p);
    annotator_.EnableAnnotationActions(false, selectedCount_);
    applyAnnotationActions();
    ShowDrawingProperties(false);
    const auto finish = [this] { ignoreLBChange_ = false; };
    // The drawing is already on screen, so only the controls switched off above are turned on
    // again; the view and its annotations stay as they are.
    if (p == lastDrawing_ && !Reload) {
        annotator_.EnableAnnotationActions(seam_ != nullptr, selectedCount_);
        applyAnnotationActions();
        ShowDrawingProperties(true);
        enableScaleAndRotate(p, true);
        finish();
        return;
    }
    // Until a load succeeds no drawing is shown, so no annotations can be stored into the wrong one.
    lastDrawing_ = -1;
    Annotation1.Clear();
    const QString file = drawingList_->getDrawingAndPath(p);
    const QString suffix = QFileInfo(file).suffix().toLower();
    bool loaded = false;
    // Found again under another name or folder: load what the entry names now.
    const auto current = [this, p] { return drawingList_->getDrawingAndPath(p); };
    // The first test that applies decides the message. Locating the file is part of the second
    // condition: if it succeeds, the chain goes on to Load, which gets the list and the index and
    // so sees the new path rather than the old one in file.
    if (suffix == QLatin1String("dwg") || suffix == QLatin1String("dwf"))
        showNoFile(QStringLiteral("This drawing format (%1) is not supported.").arg(suffix.toUpper()));
    else if (!QFileInfo::exists(file) && !(AskMissingFile && AskMissingFile(file) && LocateMissingDrawing(p)))
        showNoFile(QStringLiteral("File Does Not Exist\n%1").arg(file));
    else if (!seam_)
        showNoFile(QStringLiteral("No drawing loaded."));
    else if (!seam_->Load(*drawingList_, p, Reload))
        showNoFile(QStringLiteral("The drawing could not be loaded.\n%1").arg(current()));
    else
        loaded = true;
    // At most one of the two is true, and both are false after a failed load, which also switches
    // off the layer tools of the previous drawing.
    cadShown_ = loaded && !seam_->ShowsRaster();
    vectorPdfShown_ = loaded && seam_->ShowsRaster() && drawingList_->ViewerType() == tv_Vector;
    enableLayerTools();
    actShowLayers->setEnabled(cadShown_ || vectorPdfShown_);
    // The "Layers..." dialog and the layer panel are alternatives: with "Show Layers" ticked the
    // dialog's action is off.
    actLayers->setEnabled(actShowLayers->isEnabled() && !actShowLayers->isChecked());
    if (cadShown_) {
        fillLayouts();
        ShowCADLayers();
    } else if (vectorPdfShown_) {
        ShowPDFLayers(drawingList_->getPage(p));
    }
    if (loaded) {
        pnlViewer->setCurrentWidget(seam_->Widget());
        // Set together with the annotation text, so the next StoreShownDrawing writes these
        // annotations back to the drawing they came from.
        lastDrawing_ = p;
        drawingList_->SetDrawingNo(p);
        Annotation1.SetText(drawingList_->getDrawingComments(p));
        drawingList_->SetFirstOpen(false);
    }
    annotator_.EnableAnnotationActions(loaded, selectedCount_);
    applyAnnotationActions();
    ShowDrawingProperties(loaded);
    enableScaleAndRotate(p, loaded);
    cbHidden->setEnabled(true);
    // Must follow the setting of lastDrawing_, since the panel is shown only for a loaded drawing.
    UpdateLayerPanel();
    finish();
}

void TdlgAdvDwgMgr_OS::countSelectedRows()
{
    // No selected row counts as one, so the tools for a single drawing are not disabled just
    // because the selection is empty.
    selectedCount_ = std::max<int>(1, static_cast<int>(SelectedRows().size()));
    const bool single = selectedCount_ == 1;
    atbAnnotate->setEnabled(single);
    enableLayerTools();
    if (seam_)
        seam_->SetPopupMenu(single ? popDrawing : nullptr);
}

void TdlgAdvDwgMgr_OS::enableLayerTools()
{
    const bool single = selectedCount_ == 1;
    atbCAD->setEnabled(cadShown_ && single);
    atbVectorPDF->setEnabled(vectorPdfShown_ && single);
    gbCAD_Dwg->setEnabled(cadShown_);
}

// Shows the panel only when "Show Layers" is ticked and the viewer really offers layers for the
// drawing's kind. When neither branch below applies, the panel already has the right state and a
// width the user dragged is left alone.
void TdlgAdvDwgMgr_OS::UpdateLayerPanel()
{
    bool show = false;
    if (lastDrawing_ >= 0 && seam_ && actShowLayers->isChecked()) {
        if (drawingList_->ViewerType() == tv_CAD || !seam_->ShowsRaster())
            show = seam_->LayerCADViewer() != nullptr;
        else if (drawingList_->ViewerType() == tv_Vector)
            show = seam_->LayerPDFViewer() != nullptr;
    }
    // isHidden reports the panel's own hidden flag, whereas isVisible would also be false while
    // the window itself isn't shown yet.
    if (show && LayerPanel->isHidden()) {
        LayerPanel->setVisible(true);
        const int total = splViewer->width();
        // Restores the width saved when the panel was last hidden: with a splitter 800 wide and a
        // width of 78, the viewer gets 722. The lower limit of 1 avoids a zero or negative size in
        // a narrow window.
        splViewer->setSizes({ layerPanelWidth_, std::max(1, total - layerPanelWidth_) });
    } else if (!show && !LayerPanel->isHidden()) {
        layerPanelWidth_ = LayerPanel->width();
        LayerPanel->setVisible(false);
    }
}

void TdlgAdvDwgMgr_OS::ShowCADLayers()
{
    TKroDXFViewer_Base* cad = seam_ ? seam_->LayerCADViewer() : nullptr;
    if (!cad)
        return;
    LayerPanel->SetViewer(cad);
    // During a load lastDrawing_ is still -1, so the page comes from the list's current drawing.
    LayerPanel->Page = drawingList_->getPage(lastDrawing_ >= 0 ? lastDrawing_ : drawingList_->DrawingNo());
    // HandleCADLayers gets the stored visibility and may change it, so the string is written back
    // to the list before the viewer is told that its layers changed.
    QString visibility = drawingList_->LayersVisible();
    LayerPanel->HandleCADLayers(cad, visibility, false, false);
    drawingList_->SetLayersVisible(visibility);
    seam_->LayersChanged();
}

void TdlgAdvDwgMgr_OS::ShowPDFLayers(int Page)
{
    TKroPdfLayerViewer* pdf = seam_ ? seam_->LayerPDFViewer() : nullptr;
    if (!pdf)
        return;
    LayerPanel->SetViewer(seam_->ShownViewer());
    LayerPanel->Page = Page;
    QString visibility = drawingList_->LayersVisible();
    LayerPanel->HandlePDFLayers(pdf, visibility, false, false);
    drawingList_->SetLayersVisible(visibility);
}

// Scaling needs a loaded drawing without cells. Rotating also needs a single selected row and a
// kind other than zxft_CAD2, so it is never enabled when scaling is not.
void TdlgAdvDwgMgr_OS::enableScaleAndRotate(int Drawing, bool Shown)
{
    const bool scale = Shown && rules_->CellsOf(Drawing) == 0;
    const TzxFileType kind = FileKindFromExtension(drawingList_->getDrawingFileName(Drawing));
    actScaleDrawing->setEnabled(scale);
    actRotateDrawing->setEnabled(scale && kind != zxft_CAD2 && selectedCount_ == 1);
}

} // namespace zorvex
