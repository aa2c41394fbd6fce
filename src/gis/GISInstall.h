#pragma once

// The map subsystem plugs into the lower units: the canvas's underlay
// factory, the server storage's map hooks, the element kinds of the map and
// the kinds file read at start-up.

#include "editor/MyScrollBox.h"
#include "gis/VexMap.h"

class TGISMap;
class TVexMap;

// The underlay a canvas gets: the plain map control as the canvas's bottom child.
class TGISUnderlay : public TMapUnderlay
{
public:
    explicit TGISUnderlay(TMyScrollBox *Box);
    ~TGISUnderlay() override;
    void SetFileName(const QString &Value) override;
    void SetLevels(TMapLevels Value) override;
    void SetMapScale(int Value) override;
    void SetShow(TGISObjDrawKinds Value) override;
    TGISObjDrawKinds Show() const override;
    bool HasMap() const override;
    void Open(bool MakeLog) override;
    void SetRedrawOnScroll(bool Value) override;
    TVexMap *Map() const { return FMap.get(); }

private:
    TMyScrollBox *FBox;
    std::unique_ptr<TVexMap> FMap;
};

// The map control of a canvas, or null.
TVexMap *CanvasGISMap(TMyScrollBox *Box);

class TOracleSession;
// Opens the map under a scheme being set up: with FromServer the kinds file
// and the map files newer on the server are fetched first (Session), then
// the map is opened with its hints on.
void SetupCanvasMap(TMyScrollBox *Box, bool FromServer, TOracleSession *Session);

// Registers the five bound element classes for streaming and for the kind factory.
void registerGISComp();

// Installs the factory and hooks and reads ".\GISMap.goi" of the current folder.
void initializeGIS();
