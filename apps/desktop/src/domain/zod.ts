// zod as the page uses it; import `z` from here, never from "zod" itself.
// Without `jitless`, zod probes `new Function` on its first object parse; the page's
// policy forbids eval, so the probe fails and is reported as a policy violation.
import { z } from "zod";

z.config({ jitless: true });

export { z };
