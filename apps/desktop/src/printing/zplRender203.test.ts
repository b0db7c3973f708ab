// @vitest-environment node
import { renderChecks } from "./renderChecks";

renderChecks(203);
