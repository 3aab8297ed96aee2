// The page the browser tests drive: `?clock=simulated` stands the picture
// still between the ticks they hand out.
#include "web/PageBuildKind.h"

namespace glimmora::web {

const PageBuild kThisPage = PageBuild::ForTests;

}  // namespace glimmora::web
