#pragma once

namespace Core {

/// The two legal-text addresses.
enum class LinkId { PrivacyPolicy = 0, TermsOfUse = 1 };

} // namespace Core
