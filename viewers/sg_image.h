#pragma once

#include "viewers/custom_nav.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QScrollBar;

namespace zorvex {

// What a scroll bar reports, as the panel's scroll handling takes it.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// A scroll bar's numbers as the panel lays them out: Max includes the page, as the thumb's size is
// part of the range; the Qt scroll bar shows them.
struct TKroScrollBarState {
    int Position = 0;
    int Min = 0;
    int Max = 100;
    int PageSize = 0;
    int LargeChange = 1;
    int SmallChange = 1;
};

using TKroPanelPaintEvent = std::function<void(TSender Sender, QPainter& Canvas, const QRect& ClientRect)>;

// The panel a CAD drawing is shown in: the navigator and two scroll bars of its own, laid out from
// the navigator's panning area; loading, the first view and mouse panning within that area.
class TKrosgImage : public QWidget {
    Q_OBJECT
public:
    explicit TKrosgImage(QWidget* parent = nullptr);
    ~TKrosgImage() override;

    TKroCustomNav* Navigator() const { return navigator_; }
    QScrollBar* HScrollBar() const { return hBar_; }
    QScrollBar* VScrollBar() const { return vBar_; }
    const TKroScrollBarState& HBarState() const { return hState_; }
    const TKroScrollBarState& VBarState() const { return vState_; }
    bool HBarShown() const { return hShown_; }
    bool VBarShown() const { return vShown_; }

    int PageNo = 0;
    int Pages = 0;
    QString FullFileName;
    bool MouseRect = false;
    int HTrackPos = -1;
    int VTrackPos = -1;
    int HScrollOffset = 0;
    int VScrollOffset = 0;
    bool HScrollVisible = false;
    bool VScrollVisible = false;
    bool Panning = false;
    bool ShowTakeoffWhilePanning = true;
    // Folders searched for external references after the drawing's own one (not owned).
    const QStringList* XRefSearchPath = nullptr;
    // Asked while loading for an external reference none of those folders holds: answers the file
    // to read or "" (see cad::CadLoadOptions::resolveMissingXRef).
    std::function<QString(const QString& StoredPath, QStringList& SearchPaths)> OnResolveXRef;

    bool ShowScrollBars() const { return showScrollBars_; }
    void SetShowScrollBars(bool value);

    // The drawing.
    std::shared_ptr<cad::CadDocument> Image() const { return navigator_->Picture(); }
    void SetPicture(std::shared_ptr<cad::CadDocument> picture);
    // Loads a CAD file; throws `cad::CadLoadError` and leaves the panel empty when it cannot.
    void LoadFromFile(const QString& AFileName, bool ADraw);
    void OpenDrawing();
    bool OpenVPort() { return navigator_->OpenVPort(); }
    bool FitToSize() { return navigator_->FitToSize(); }

    // Forwarded to the navigator.
    bool AlterScale(double AFactor, bool AIsAbsolute, QPoint APosition)
    {
        return navigator_->AlterScale(AFactor, AIsAbsolute, APosition);
    }
    void DoRotation(int NewRotation) { navigator_->DoRotation(NewRotation); }
    QPoint IntGetPoint(const TFPoint& Pt) const { return navigator_->IntGetPoint(Pt); }
    QPoint KroGetPoint(const TFPoint& Pt) const { return navigator_->KroGetPoint(Pt); }
    TKroRealPoint PointScreenToDrawing(QPoint inPoint) const { return navigator_->PointScreenToDrawing(inPoint); }
    TFPoint GetDrawingCoords(int ACoordX, int ACoordY, QString& AUnits) const;
    void MovePictureRect(int ADeltaX, int ADeltaY) { navigator_->MovePictureRect(ADeltaX, ADeltaY); }
    bool MovePictureRect2D(double ADeltaX, double ADeltaY) { return navigator_->MovePictureRect2D(ADeltaX, ADeltaY); }
    bool ShowRect(const TFRect& ARect) { return navigator_->ShowRect(ARect); }
    TFRect TransformRectangle(const TFRect& InRect) const { return navigator_->TransformRectangle(InRect); }
    void RestoreScale() { navigator_->RestoreScale(); }
    void UnFreezeAllLayers() { navigator_->UnFreezeAllLayers(); }
    void UpdateCursor(Qt::KeyboardModifiers KeyState) { navigator_->UpdateCursor(KeyState); }
    bool ZoomToProject(const QRect& ProjRect) { return navigator_->ZoomToProject(ProjRect); }
    double Scale() const { return navigator_->Scale(); }
    void SetScale(double value) { navigator_->SetScale(value); }
    int Rotation() const { return navigator_->Rotation(); }
    void SetRotation(int value) { navigator_->SetRotation(value); }
    bool AllowWheelZoom() const { return navigator_->AllowWheelZoom; }
    void SetAllowWheelZoom(bool value) { navigator_->AllowWheelZoom = value; }
    bool ContinuousPanning() const { return navigator_->ContinuousPanning; }
    void SetContinuousPanning(bool value) { navigator_->ContinuousPanning = value; }
    TFRect Extents() const { return navigator_->Extents(); }
    TFRect InitPictureRect() const { return navigator_->InitPictureRect; }
    bool VportOpened() const { return navigator_->VportOpened; }
    TFRect VPortRect() const { return navigator_->VPortRect(); }
    int ImageWidth() const { return navigator_->width(); }
    int ImageHeight() const { return navigator_->height(); }
    int OriginX() const { return navigator_->OriginX(); }
    int OriginY() const { return navigator_->OriginY(); }
    QRect PictureRect() const { return navigator_->PictureRect(); }

    void UpdateScrollBars() { navigator_->SetScrollsPosition(); }
    void DoMousePan(int X0, int Y0, int X1, int Y1);
    // Scroll-bar events, as the bars raise them.
    void HScroll(TScrollCode ScrollCode, int& ScrollPos);
    void VScroll(TScrollCode ScrollCode, int& ScrollPos);

    // The navigator's requests to lay out and to position the bars.
    void SetScrollsRange();
    void SetScrollsPosition();

    void Invalidate();
    void Repaint() { repaint(); }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;
    TKroPanelPaintEvent OnPaint;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    int thickness() const;
    void setBarShown(bool horizontal, bool shown);
    void pushBar(bool horizontal);
    bool firstViewTaken() const;
    void scroll(bool horizontal, TScrollCode code, int& pos);
    void moveBack(bool horizontal, int distance);
    void moveForward(bool horizontal, int distance);
    void moveWithin(bool horizontal, int distance, bool back);
    void barAction(bool horizontal, int action);

    TKroCustomNav* navigator_;
    QScrollBar* hBar_;
    QScrollBar* vBar_;
    TKroScrollBarState hState_;
    TKroScrollBarState vState_;
    bool hShown_ = false;
    bool vShown_ = false;
    bool showScrollBars_ = false;
    bool pushing_ = false;
};

} // namespace zorvex
