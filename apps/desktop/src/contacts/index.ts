// What other families may use of the contacts family.
export { contactQuery } from "./api";
export { CustomerPicker, type ContactSummary } from "./CustomerPicker";
export { NationalIdReveal } from "./NationalIdReveal";
