/*
 * Lays the active children of a content node side by side as pages and slides that node until one
 * page fills the view. The content's anchored x carries the whole state of the slide: page i is
 * shown at minus i view widths. A drag writes that x directly; its end picks a page, and
 * GoToScreen records a start, an end and a clock that LateUpdate plays out. The current page
 * changes when a slide starts, not when it arrives.
 */
#include "engine/ui/HorizontalScrollSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Masks.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {
// Built anew on each call, so page numbers shift as soon as a child is switched off or is due to
// be destroyed.
std::vector<Node*> Pages(const Node* content) {
    std::vector<Node*> pages;
    if (content != nullptr) {
        for (auto& child : content->Children()) {
            if (child->ActiveSelf() && !child->DestroyPending()) {
                pages.push_back(child.get());
            }
        }
    }
    return pages;
}
}  // namespace

int HorizontalScrollSnap::PageCount() const {
    return static_cast<int>(Pages(content.Get()).size());
}

void HorizontalScrollSnap::ArrangePages() {
    Node* c = content.Get();
    if (c == nullptr) {
        return;
    }
    Vec2 size = LocalSize(GetNode());
    auto pages = Pages(c);
    // The content strip starts at the view's left edge when its offset is zero.
    auto& cr = c->Rect();
    cr.anchorMin = {0, 0};
    cr.anchorMax = {0, 1};
    cr.pivot = {0, 0.5f};
    cr.sizeDelta = {size.x * static_cast<float>(pages.size()), 0};
    for (size_t i = 0; i < pages.size(); ++i) {
        auto& r = pages[i]->Rect();
        // With three pages in a view 400 wide, the strip is 1200 wide and the pages sit at 0, 400
        // and 800.
        r.anchorMin = {0, 0};
        r.anchorMax = {0, 1};
        r.pivot = {0, 0.5f};
        r.sizeDelta = {size.x, 0};
        r.anchoredPosition = {size.x * static_cast<float>(i), 0};
    }
}

float HorizontalScrollSnap::PageOffset(int page) const {
    return -LocalSize(GetNode()).x * static_cast<float>(page);
}
float HorizontalScrollSnap::ContentX() const {
    return content ? content->Rect().anchoredPosition.x : 0;
}
void HorizontalScrollSnap::SetContentX(float x) {
    if (content) {
        content->Rect().anchoredPosition.x = x;
    }
}

void HorizontalScrollSnap::SetPage(int page) {
    if (page != _page) {
        _page = page;
        OnCurrentPageChanged.Raise(_page);
    }
}

void HorizontalScrollSnap::GoToScreen(int page) {
    int count = PageCount();
    if (count == 0) {
        return;
    }
    // Clamping sends a swipe past either end back to the end page, even with loop set; wrapping is
    // done by NextScreen and PreviousScreen.
    page = std::clamp(page, 0, count - 1);
    ArrangePages();
    SetPage(page);
    _from = ContentX();
    _to = PageOffset(page);
    _elapsed = 0;
    _moving = _from != _to;
}

void HorizontalScrollSnap::SetPageImmediately(int page) {
    int count = PageCount();
    if (count == 0) {
        return;
    }
    page = std::clamp(page, 0, count - 1);
    ArrangePages();
    SetPage(page);
    _moving = false;
    SetContentX(PageOffset(page));
}

void HorizontalScrollSnap::NextScreen() {
    int count = PageCount();
    if (count == 0)
        return;
    GoToScreen(_page + 1 < count ? _page + 1 : (loop ? 0 : count - 1));
}

void HorizontalScrollSnap::PreviousScreen() {
    int count = PageCount();
    if (count == 0)
        return;
    GoToScreen(_page > 0 ? _page - 1 : (loop ? count - 1 : 0));
}

void HorizontalScrollSnap::Press() {
    if (!_pressed) {
        _pressed = true;
        OnPointerDownEvent.Raise();
    }
}

void HorizontalScrollSnap::Release() {
    // Pointer up, the end of a drag and LateUpdate can each report the same release; the flag lets
    // the first one raise the event.
    if (_pressed) {
        _pressed = false;
        OnPointerUpEvent.Raise();
    }
}

// A press on a page's button goes to the button, but the carousel, as the drag handler, still
// hears of it here; its release is noticed in LateUpdate.
void HorizontalScrollSnap::OnInitializePotentialDrag(PointerEventData&) {
    Press();
}
void HorizontalScrollSnap::OnPointerDown(PointerEventData&) {
    Press();
}
void HorizontalScrollSnap::OnPointerUp(PointerEventData&) {
    Release();
}

void HorizontalScrollSnap::OnBeginDrag(PointerEventData& e) {
    _dragging = true;
    _moving = false;
    _dragStartPointer = e.pressPosition.x;
    _dragStartContent = ContentX();
}

void HorizontalScrollSnap::OnDrag(PointerEventData& e) {
    if (!_dragging)
        return;
    float scale = GetNode().OwnSpace().scale.x;
    // Pointer travel is divided by the node's scale to get the content's units: 100 at scale 2
    // moves the strip by 50.
    float x = _dragStartContent + (e.position.x - _dragStartPointer) / (scale == 0 ? 1 : scale);
    int count = PageCount();
    // Offsets are negative, so the last page is the lower bound: three pages 400 wide keep x
    // between -800 and 0.
    SetContentX(std::clamp(x, PageOffset(std::max(0, count - 1)), 0.0f));
}

void HorizontalScrollSnap::OnEndDrag(PointerEventData& e) {
    Release();
    if (!_dragging)
        return;
    _dragging = false;
    float moved = e.position.x - _dragStartPointer;
    float width = LocalSize(GetNode()).x;
    int target = _page;
    // A swipe counts from the current page, so even a drag across several pages moves on by one.
    if (std::fabs(moved) > swipeThreshold) {
        target = moved < 0 ? _page + 1 : _page - 1;
    } else if (width > 0) {
        target = static_cast<int>(std::lround(-ContentX() / width));
    }
    GoToScreen(target);
}

void HorizontalScrollSnap::Awake() {
    if (GetNode().GetComponent<RectMask>() == nullptr &&
        GetNode().GetComponent<Mask>() == nullptr) {
        GetNode().AddComponent<RectMask>();
    }
    ArrangePages();
}

void HorizontalScrollSnap::Update() {
    // Repeated each frame so that the pages follow a resized view and children switched on or off.
    ArrangePages();
}

void HorizontalScrollSnap::LateUpdate() {
    if (auto* ui = UiSystem::Find(); _pressed && ui != nullptr && !ui->PointerIsDown()) {
        Release();
    }
    if (!_moving || _dragging) {
        return;
    }
    _elapsed += MicrosToSeconds(GetEngine().Time().unscaledDelta);
    // A snapTime of zero or less ends the slide in one step and avoids the division. Half the time
    // gives 1 - 0.25, or 0.75 of the way.
    double t = snapTime <= 0 ? 1.0 : std::min(1.0, _elapsed / snapTime);
    // Out-quad: fast at first, settling on the page.
    float eased = static_cast<float>(1 - (1 - t) * (1 - t));
    SetContentX(Lerp(_from, _to, eased));
    if (t >= 1) {
        _moving = false;
    }
}

}  // namespace engine::ui
