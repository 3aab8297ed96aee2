// The page people get: no clock of the tests' in it.
#include "web/PageBuildKind.h"

namespace glimmora::web {

const PageBuild kThisPage = PageBuild::Shipped;

}  // namespace glimmora::web
