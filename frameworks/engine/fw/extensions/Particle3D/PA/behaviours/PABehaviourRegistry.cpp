/*
 * Registers the slave behaviour's class and translator under the script name "Slave".
 */
#include "extensions/Particle3D/PA/behaviours/PABehaviourRegistry.h"

#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviour.h"

namespace fw {

PABehaviourRegistry::PABehaviourRegistry()
{
    add<PASlaveBehaviour>("Slave", &_slaveTranslator);
}

} // namespace fw
