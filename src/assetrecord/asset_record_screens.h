#pragma once

// Fills the asset doors of the asset records (each account's line, its statistics, the
// analysis card of the asset list) and registers the "asset_trend" link.
namespace asset_record_screens {
void install();
}
