#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "DocSettings.h"
#include "QueryMaker.h"

namespace platdoc {

// What a window prints through: the document component's settings, its host-answered query
// event and its preview run. The window keeps the settings here; Run hands them to the
// document generator, so a window can be tested with a run of its own.
class TDocPrint : public TDocSettings {
  public:
    virtual ~TDocPrint() = default;

    TExecuteQueryEvent OnExecuteQuery;
    // The template's document variables, by position.
    QStringList Params;

    // Loads the template, answers its queries through OnExecuteQuery and shows the preview.
    void Execute() { Run(); }

  protected:
    // The generator's run. The base has no generator to run and does nothing.
    virtual void Run() {}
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
