#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

// A horizontal carousel of pages. The active children of `content` are the pages; each is sized
// to the node's own rectangle and put side by side. A drag moves the pages with the pointer; on
// release the carousel snaps to the nearest page, or to the next or previous one after a swipe
// longer than `swipeThreshold`. Snapping takes `snapTime` seconds of real time.
class HorizontalScrollSnap final : public Component,
                                   public IInitializePotentialDragHandler,
                                   public IPointerDownHandler,
                                   public IPointerUpHandler,
                                   public IBeginDragHandler,
                                   public IDragHandler,
                                   public IEndDragHandler {
public:
    Handle<Node> content;
    float snapTime = 0.25f;
    float swipeThreshold = 100;
    // Next past the last page goes to the first, previous before the first to the last.
    bool loop = false;

    int CurrentPage() const { return _page; }
    int PageCount() const;
    void NextScreen();
    void PreviousScreen();
    void GoToScreen(int page);
    // Jumps without animation.
    void SetPageImmediately(int page);
    bool IsMoving() const { return _moving; }

    Event<int> OnCurrentPageChanged;
    // A press anywhere on the carousel, its pages' buttons included, and its release.
    Event<> OnPointerDownEvent;
    Event<> OnPointerUpEvent;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void ArrangePages();
    float PageOffset(int page) const;
    float ContentX() const;
    void SetContentX(float x);
    void SetPage(int page);
    void Press();
    void Release();

    int _page = 0;
    bool _moving = false;
    bool _dragging = false;
    bool _pressed = false;
    float _from = 0;
    float _to = 0;
    double _elapsed = 0;
    float _dragStartPointer = 0;
    float _dragStartContent = 0;
};

}  // namespace engine::ui
