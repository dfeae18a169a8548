#pragma once

#include <QPointer>
#include <QString>

#include "QueryMaker.h"

namespace platdoc {

// What a window prints through: the document component's settings, its host-answered query
// event and its preview run. The window keeps the settings here; Run hands them to the
// document generator, so a window can be tested with a run of its own.
class TDocPrint {
  public:
    virtual ~TDocPrint() = default;

    const QString& TemplateName() const { return FTemplateName; }
    void SetTemplateName(const QString& name) { FTemplateName = name; }
    const QString& ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString& text) { FConnectionString = text; }
    bool SelectPrinter() const { return FSelectPrinter; }
    void SetSelectPrinter(bool select) { FSelectPrinter = select; }
    int NumberCopies() const { return FNumberCopies; }
    void SetNumberCopies(int copies) { FNumberCopies = copies; }
    bool MdiType() const { return FMdiType; }
    void SetMdiType(bool mdi) { FMdiType = mdi; }

    TExecuteQueryEvent OnExecuteQuery;

    // Loads the template, answers its queries through OnExecuteQuery and shows the preview.
    void Execute() { Run(); }

  protected:
    // The generator's run. The base has no generator to run and does nothing.
    virtual void Run() {}

  private:
    QString FTemplateName;
    QString FConnectionString;
    bool FSelectPrinter = true;
    int FNumberCopies = 1;
    bool FMdiType = false;
};

class TDoc;

// The run through the document generator: a document component owned by the window, made at
// the first run so that it finds the main form of the MDI child the window has become by then.
class TGeneratorDocPrint : public TDocPrint {
  public:
    explicit TGeneratorDocPrint(QObject* owner) : FOwner(owner) {}

  protected:
    void Run() override;

  private:
    QPointer<QObject> FOwner;
    QPointer<TDoc> FDoc;
};

}  // namespace platdoc
