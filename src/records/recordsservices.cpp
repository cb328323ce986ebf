/*
 * Gives the one RecordsServices instance, built on first call and kept until exit.
 */
#include "records/recordsservices.h"

namespace kestrum {

RecordsServices& recordsServices()
{
    static RecordsServices services;
    return services;
}

} // namespace kestrum
