#pragma once

// Who makes the plug-in and where to find them; shown in the footer, the menu and the About
// card, and used for the browser links.
namespace MakerInfo
{
inline constexpr auto company = "Quillfen";
inline constexpr auto webHost = "quillfen.example";
inline constexpr auto designer = "Mara Quillfen";
inline constexpr auto versionText = "v1.0";
inline constexpr auto manualPath = "/INSTALLERS/Brammolt_Manual.pdf";
inline constexpr auto description = "Glitch / stutter / decimator effect plugin.";
} // namespace MakerInfo
