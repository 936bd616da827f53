#pragma once

namespace korvane::platform {

// Whether the application starts when the user logs in. Calls act at once and report only success.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    virtual bool isEnabled() const = 0;
    // False when the change could not be made; the item then keeps its previous state.
    virtual bool enable() = 0;
    virtual bool disable() = 0;
};

} // namespace korvane::platform
