// The wizard's embedded pictures and license text.
#pragma once

namespace zenlo {

// Registers the banner ("banner"), the window icon ("icon", "icon-16") and the license
// agreement ("license") with the window toolkit. Generated at build time.
void RegisterWizardResources();

}  // namespace zenlo
