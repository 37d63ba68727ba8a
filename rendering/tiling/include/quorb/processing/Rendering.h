#pragma once
// What a raster rendering hands back and forth: the rendering listener and tile consumer, the
// rendering control, the tiled bitmap input stream, the rendering settings and the outside
// bitmap renderer with its export. The hint is the caller's 64-bit value, passed back unchanged.
#include <cstdint>

#include "quorb/image/TiledBitmap.h"
#include "quorb/io/Streams.h"
#include "quorb/processing/Analysis.h"

namespace quorb::processing::rendering {

class IGeometricTransformations;
class IColorTransformations;
class IDeleteArea;

// Processing states of a rendering control (State()); 0, 6 and 7 are the ends that count for a
// RIP control even while a renderer still runs.
enum rendering_state : std::int32_t {
    rendering_failed = 0,
    rendering_pending = 1,
    rendering_running = 2,
    rendering_completed = 5,
    rendering_aborted = 6,
    rendering_error = 7,
};

class IRenderingListener : public extends<notification::IProgressListener> {
public:
    virtual void RenderingStarted(std::uint64_t hint) = 0;
    virtual void RenderingCompleted(std::uint64_t hint) = 0;
    virtual void RenderingAborted(std::uint64_t hint) = 0;
    virtual void RenderingError(std::int32_t code, const char* text, const char* detail, std::uint64_t hint) = 0;
};

class ITileConsumer : public extends<IRenderingListener> {
public:
    // Takes over the caller's reference to the tile.
    virtual void ConsumeTile(image::ITile* tile) = 0;
};

class IRenderingControl : public extends<threading::IWaitableProcessing> {
public:
    virtual std::uint64_t Context() = 0;
    virtual std::int32_t ErrorCode() = 0;
    // Null when there is no text.
    virtual const char* ErrorText() = 0;
};

// The client's request (RenderingRequest.h has the parts); its string properties are the
// object's property bag. Each getter may answer null; the parts stay the request's.
class IRenderingRequest : public extends<IObject> {
public:
    // The interleaving of the output raster the client wants.
    virtual std::uint32_t Interleaving() = 0;
    virtual IGeometricTransformations* GeometricTransformations() = 0;
    virtual IColorTransformations* ColorTransformations() = 0;
    virtual std::uint32_t DeleteAreaCount() = 0;
    virtual IDeleteArea* DeleteArea(std::uint32_t index) = 0;
};

} // namespace quorb::processing::rendering

namespace quorb::image::io {

class ITiledBitmapInputStream : public extends<quorb::io::IIOBase> {
public:
    // The bitmap's description, or null; it stays valid while the stream lives.
    virtual const ITiledBitmapInfo* Info() = 0;
    virtual std::uint32_t TileCount() = 0;
    // The next tile with one reference for the caller; null at the end.
    virtual ITile* NextTile() = 0;
    virtual std::uint32_t SkipTiles(std::uint32_t count) = 0;
    virtual std::uint32_t Reset() = 0;
};

} // namespace quorb::image::io

namespace dadiz {

// Receives the values of the rendering settings, one call per value.
class IRenderingSettingsVisitor {
public:
    virtual ~IRenderingSettingsVisitor() = default;
    // Each answers true to go on with the next name.
    virtual bool Visit(const char* name, const char* value, void* context) = 0;
    virtual bool Visit(const char* name, double value, void* context) = 0;
    virtual bool Visit(const char* name, std::int32_t value, void* context) = 0;
    virtual bool Visit(const char* name, bool value, void* context) = 0;
};

// Type selectors of EnumerateRenderingSettings; any other value visits every value.
enum settings_selector : std::int32_t {
    settings_booleans = 0,
    settings_integers = 1,
    settings_reals = 2,
    settings_strings = 3,
    settings_all = 4,
};

class IRenderingSettings : public quorb::extends<quorb::processing::rendering::IRenderingRequest> {
public:
    virtual std::uint32_t SettingsCount() = 0;
    // The number of values handed to the visitor.
    virtual std::uint32_t EnumerateRenderingSettings(
        IRenderingSettingsVisitor& visitor, void* context, std::int32_t selector)
        = 0;
};

// The outside renderer that turns a raster page's tiles into the client's output.
class IBitmapRenderer : public quorb::extends<quorb::IObject> {
public:
    // Owns the stream reference it is given from then on; reads it on a thread of its own and
    // delivers to the consumer. The control with one reference for the caller, or null.
    virtual quorb::processing::rendering::IRenderingControl* Render(quorb::image::io::ITiledBitmapInputStream* stream,
        IRenderingSettings* settings, quorb::processing::rendering::ITileConsumer* consumer, std::uint64_t hint)
        = 0;
    // Whether the renderer accepted the configuration file; it renders with the last one.
    virtual bool Configure(const char* path) = 0;
};

// The export "CreateBitmapRenderer" of a bitmap renderer library.
using CreateBitmapRendererFunction = IBitmapRenderer* (*)(const char* configuration, void* reserved);

} // namespace dadiz
