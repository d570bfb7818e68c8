#pragma once

#include "Http.h"

#include <optional>
#include <vector>

namespace standin {

// One service request the stand-in answers. Each source adds its own routes; the server
// finds the route by method and path, takes the ticker from the named field (of the
// query, or of the form of a post) and applies that ticker's fault before answering.
// A route without a symbol field has the ticker in its path: its path is the part
// before the ticker, its path end the part after it (none: the ticker ends the path),
// and what lies between, %XX decoded, is the ticker.
struct Route {
    const char* method;
    const char* path;
    const char* symbolField; // null: the ticker is in the path
    Response (*answer)(const Request& request);
    const char* pathEnd = nullptr;
};

const std::vector<Route>& routes();

// Each source's routes.
std::vector<Route> yahooRoutes();
std::vector<Route> googleRoutes();
std::vector<Route> otcRoutes();
std::vector<Route> msnRoutes();
std::vector<Route> yahooChartRoutes();
std::vector<Route> tiingoRoutes();
std::vector<Route> eodhdRoutes();
std::vector<Route> yahooSessionRoutes();

// What Yahoo's session makes of a chart request (a refusal, a failing host) before the
// chart is answered; nullopt when the chart is to be answered.
std::optional<Response> checkChart(const Request& request);

} // namespace standin
