#pragma once

#include "foundation/real_point.h"
#include "platform/cad/cad_document.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// What the open dialog does with a CAD drawing besides showing it: choosing the layout to open,
// listing the layouts of sheet sets, finding missing raster images and turning large proxy
// objects into plain entities. The work is written against a small interface to the drawing, so
// that it runs on any CAD model (our DXF model has no images or proxies; tests give fakes).
namespace zorvex {

// One part of a proxy object's graphics.
struct TKroCADProxyPart {
    enum TKind { pkLine, pkText, pkOther };
    TKind Kind = pkOther;
    TFPoint Start; // line
    TFPoint End; // line
    QString Text; // text; the model copies the rest of the text entity itself
    int Index = 0; // position among the proxy's parts
};

// A polyline or a text made from a proxy, in the order the proxy's parts gave them.
struct TKroCADProxyOutput {
    bool IsText = false;
    std::vector<TFPoint> Points; // polyline vertices
    int TextPart = -1; // the part a text is copied from
};

class TKroCADPreviewModel {
public:
    virtual ~TKroCADPreviewModel();

    // Layouts.
    virtual int LayoutCount() const = 0;
    virtual QString LayoutName(int index) const = 0;
    virtual bool LayoutEmpty(int index) const = 0;
    // The layout the drawing was saved with (the converter's default).
    virtual int SavedLayout() const = 0;
    virtual int CurrentLayout() const = 0;
    virtual void SetCurrentLayout(int index) = 0;

    // Raster image definitions.
    virtual int ImageCount() const { return 0; }
    virtual bool ImageLoaded(int) const { return true; }
    virtual QString ImageFileName(int) const { return {}; }
    // Gives the definition a new file and loads it and every entity that shows it again.
    virtual void SetImageFileName(int, const QString&) { }

    // Proxy objects of the current layout, by an identifier of the model's choosing.
    virtual std::vector<int> LayoutProxies() const { return {}; }
    virtual bool ProxyInLayout(int) const { return false; }
    virtual int ProxyPartCount(int) const { return 0; }
    virtual std::vector<TKroCADProxyPart> ProxyParts(int) const { return {}; }
    // Stops the converter from inserting new entities by itself while proxies are converted.
    virtual void SetAutoInsert(bool) { }
    // Adds a 3D polyline (flag 8) on the proxy's layer, announced, loaded and added to the layout.
    virtual void AddProxyPolyline(int, const std::vector<TFPoint>&) { }
    // Adds a copy of the proxy's text part, announced, loaded and added to the layout.
    virtual void AddProxyText(int, int) { }
    // Takes the proxy out of the layout and frees it.
    virtual void RemoveProxy(int) { }
};

// The model of a drawing read by our CAD layer: layouts only.
class TKroCadDocumentPreviewModel : public TKroCADPreviewModel {
public:
    explicit TKroCadDocumentPreviewModel(std::shared_ptr<cad::CadDocument> document);

    int LayoutCount() const override;
    QString LayoutName(int index) const override;
    bool LayoutEmpty(int index) const override;
    int SavedLayout() const override { return savedLayout_; }
    int CurrentLayout() const override;
    void SetCurrentLayout(int index) override;

private:
    std::shared_ptr<cad::CadDocument> document_;
    int savedLayout_ = 0;
};

// The layout a drawing opens with: the saved one, unless some layout is named "model" (blanks
// around it and letter case aside); then the last such one.
int DefaultCADLayout(const TKroCADPreviewModel& model);

// The layouts a sheet set offers: the ones that are not empty, in order, as their indexes.
std::vector<int> SheetLayouts(const TKroCADPreviewModel& model);
// The entry of that list shown for page P: P - 1, or the first when the list is shorter; -1 when
// the list is empty.
int SheetLayoutEntry(int entryCount, int page);

// The polylines and texts one proxy becomes. Lines continue a chain while each starts exactly
// where the last one ended; a text, a break or the end closes the chain, and a chain of more
// than one point becomes a polyline; texts without text are dropped. False when a part is neither
// a line nor a text: such a proxy cannot be converted.
bool ConvertProxyParts(const std::vector<TKroCADProxyPart>& parts, std::vector<TKroCADProxyOutput>& output);

// Proxies of more than this many parts are converted.
constexpr int ProxyConversionThreshold = 10;

// Converts the large proxies of the current layout. A proxy that cannot be wholly converted
// stays as it is, with nothing added beside it. Answers the number converted.
int ConvertCADProxies(TKroCADPreviewModel& model);

// Finds a file named inside a drawing. Only its name counts (whatever folder the drawing stored
// with it); it is looked up in the drawing's folder and then in each search folder (one that
// begins with "." is taken from the drawing's folder). `lookup` answers the existing file of a
// name in a folder, or "". The answer always lies in one of those folders; "" when none holds it.
using TKroFolderLookup = std::function<QString(const QString& folder, const QString& name)>;
QString FindDrawingReference(const QString& storedName, const QString& drawingPath, const QStringList& searchFolders,
    const TKroFolderLookup& lookup);
// The lookup of the file system: the name as written, else one that differs only in letter case.
QString LookupInFolder(const QString& folder, const QString& name);

// A file the user chose for a reference: one beginning with "." is taken from the drawing's
// folder ("\" read as a separator); answers the absolute path.
QString AbsoluteReferencePath(const QString& answer, const QString& drawingPath);

// Resolves the image definitions whose pictures did not load. Each is looked up as above; one
// found is loaded without asking. Otherwise `ask` is called with the bare name (true: the name
// now holds the file chosen, whose folder then joins the search folders); while `ignoreAll` is
// set (the caller's ask may set it) the first image that no folder holds ends the pass.
void ResolveCADImages(TKroCADPreviewModel& model, const QString& drawingPath, QStringList& searchFolders,
    const bool& ignoreAll, const std::function<bool(QString& name)>& ask, const TKroFolderLookup& lookup);

} // namespace zorvex
