// What other families may use of the IMEI registry check.
export { ImeiRegistryCheck, type RegistryEntry } from "./ImeiRegistryCheck";
export { useImeiRegistry } from "./useImeiRegistry";
export { anyStolen } from "./verdict";
