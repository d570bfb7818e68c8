/*
 * Gives sources their shared defaults: the days to ask for unless a source overrides dateRange,
 * and the tidying of looked-up names.
 */
#include "FetchSource.h"

#include "TextHelpers.h"

namespace pelmora {

DateRange backdatedRange(const FetchSettings& settings)
{
    // Day numbers carry the step across month ends: a picker date of 10 March 2013 starts the
    // range on 8 February.
    const std::int64_t back =
        settings.mode == OutputMode::MStockUpdate ? dayNumber(settings.today) - 7 : dayNumber(settings.pickerDate) - 30;
    return {dateOfDayNumber(back), settings.today};
}

DateRange FetchSource::dateRange(const FetchSettings& settings) const
{
    return backdatedRange(settings);
}

std::string cleanCompanyName(std::string_view name, const std::vector<Replacement>& steps)
{
    return applyReplacements(
        applyReplacements(name, steps),
        {{"Corporation", "Corp", false, true}, {"Incorporated", "Inc", false, true}, {"Limited", "Ltd", false, true}});
}

const std::vector<Replacement>& jsonNameSteps()
{
    static const std::vector<Replacement> steps = {{",", "", true, true},        {".", "", true, true},
                                                   {"\\u0026", "&", true, true}, {"\\u0027", "", true, true},
                                                   {"\\", "-", true, false},     {"/", "-", true, false}};
    return steps;
}

} // namespace pelmora
