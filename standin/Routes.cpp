/*
 * Joins the routes of all sources into one table, built once on the first call and then shared by
 * reference, which the language keeps safe for concurrent first calls.
 */
#include "Routes.h"

namespace standin {

const std::vector<Route>& routes()
{
    static const std::vector<Route> all = [] {
        std::vector<Route> table;
        for (auto* source : {yahooRoutes, msnRoutes, googleRoutes, otcRoutes})
            for (const Route& route : source())
                table.push_back(route);
        for (auto* source : {yahooChartRoutes, yahooSessionRoutes, tiingoRoutes, eodhdRoutes})
            for (const Route& route : source())
                table.push_back(route);
        return table;
    }();
    return all;
}

} // namespace standin
