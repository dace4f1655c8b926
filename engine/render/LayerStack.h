#pragma once

#include <SDL_rect.h>

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/CanvasMapping.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// The frame texture, the clip stack and the stack of layer textures one frame is drawn through.
// Remembers what each target has had drawn on it, so that a layer composes (and is later cleared)
// only over that area. Layer textures are pooled, one per nesting depth.
class LayerStack {
public:
    explicit LayerStack(SDL_Renderer* renderer, bool customBlend)
        : _renderer(renderer), _customBlend(customBlend) {}
    ~LayerStack();
    LayerStack(const LayerStack&) = delete;
    LayerStack& operator=(const LayerStack&) = delete;

    // Makes the frame texture `width` × `height` (a new one is black); false when it cannot.
    bool EnsureFrame(int width, int height);
    SDL_Texture* Frame() const { return _frame; }

    // Targets the frame, cleared to `background` inside the canvas and black in the bars, with
    // the canvas as the only clip.
    void BeginFrame(const CanvasMapping& mapping, Color background);
    // Drops every target and clip of the frame and targets the window.
    void EndFrame();

    // Whether the current clip is empty (nothing drawn now can show).
    bool Hidden() const { return _clips.back().empty; }
    // Whether a canvas rectangle meets the current clip.
    bool Visible(const Rect& canvasRect) const;
    void PushClip(const Rect& canvasRect);
    // An unbalanced pop keeps the canvas clip.
    void PopClip();
    std::size_t ClipDepth() const { return _clips.size(); }
    // Pops the clips pushed since the depth was `depth`.
    void TrimClips(std::size_t depth);

    // Grows the current target's drawn area by a pixel rectangle (within the clip).
    void Touch(float x, float y, float w, float h);

    // Pushes a layer; one that cannot get a texture draws straight through to the one below.
    void BeginLayer();
    // Composes the top layer onto the one below with one alpha.
    void EndLayer(float alpha);
    // Pushes a pooled, cleared layer texture as the target; false when none could be made.
    bool OpenLayer();

private:
    struct ClipState {
        bool empty = false;
        SDL_Rect rect{};
    };
    struct Layer {
        SDL_Texture* texture = nullptr;
        SDL_Rect lastDirty{};  // what its last use drew, cleared before the next
    };
    struct Target {
        SDL_Texture* texture = nullptr;
        SDL_Rect dirty{};          // what has been drawn on it this frame
        bool passthrough = false;  // a layer that could not get a texture draws straight through
    };

    void ApplyClip();
    void SetTarget(SDL_Texture* target);
    void DestroyLayers();

    SDL_Renderer* _renderer;
    bool _customBlend;
    CanvasMapping _mapping;
    SDL_Texture* _frame = nullptr;
    int _width = 0, _height = 0;
    std::vector<Layer> _layers;    // pooled, one per nesting depth
    std::vector<Target> _targets;  // the target stack while a frame is drawn
    std::vector<ClipState> _clips;
};

}  // namespace engine
