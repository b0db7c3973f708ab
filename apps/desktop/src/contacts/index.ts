// What other families may use of the contacts family.
export { contactQuery } from "./api";
