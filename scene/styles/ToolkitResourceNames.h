#pragma once

namespace scene::resource_names {

// The toolkit's own resources; names match without regard to case.
inline constexpr char16_t kDefaultStyle[] = u"DEFAULTVGSTYLE";

}  // namespace scene::resource_names
