// The screen families' records: each family's route file exports its routes and,
// when it keeps records, a seed. Seeds run in this order after the core seed, so a
// family may read the records of the families listed before it.
import { contactsRoutes, seedContacts } from "../routes/contacts.mjs";
import { repairsRoutes, seedRepairs } from "../routes/repairs.mjs";

export const familySeeds = [seedContacts, seedRepairs];

export const familyRoutes = [contactsRoutes, repairsRoutes];
